#language Pascal
{ One failure per run: which names it. }

procedure throws(obj: TRegExp; text: string);
begin
  raise Exception.Create('callback failed on ' + text);
end;

procedure piece(i: Integer; text: string);
begin
  if i = 1 then raise Exception.Create('piece failed on ' + text);
end;

procedure one(obj: TRegExp);
begin
  print('never');
end;

begin
  if which = 'regmatch' then print('[' + regmatch('abc', 'x(') + ']');
  if which = 'regreplace' then print('[' + regreplace('abc', 'a)', 'b') + ']');
  if which = 'regpick' then regpick('throws', 'abc', '(');
  if which = 'missing' then regpick('nothere', 'abc', 'b');
  if which = 'missing split' then splitpick('nothere', 'abc');
  if which = 'callback throws' then regpick('throws', 'abc', 'b');
  if which = 'one parameter' then regpick('one', 'abc', 'b');
  if which = 'split pattern' then splitpick('piece', 'abc', '(reg)x(');
  if which = 'split throws' then
  begin
    try
      splitpick('piece', 'a||b||c');
    except
      on E: Exception do print('caught ' + E.Message);
    end;
  end;
  if which = 'member' then
  begin
    try
      CreateReg('a(').Match('abc');
    except
      on E: Exception do print('caught ' + E.Message);
    end;
  end;
  print('went on');
end.
