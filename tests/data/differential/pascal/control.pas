#language Pascal
var
  log: string;
  g: Integer;

function Guarded(n: Integer): Integer;
begin
  Result := 1;
  try
    if n > 0 then Exit;
    Result := 2;
  finally
    Result := Result + 10;
  end;
end;

function ExitWith(n: Integer): Integer;
begin
  try
    Exit(n * 2);
  finally
    log := log + 'f';
  end;
end;

function Counter: Integer;
const
  count: Integer = 0;
begin
  count := count + 1;
  Result := count;
end;

function Twice(x: Integer): Integer; overload;
begin
  Result := x * 2;
end;

function Twice(const s: string): string; overload;
begin
  Result := s + s;
end;

function Twice(x, y: Integer): Integer; overload;
begin
  Result := (x + y) * 2;
end;

procedure Outer;
  procedure Inner;
  begin
    g := g + 1;
  end;
var
  g: Integer;
begin
  g := 100;
  Inner;
  Inner;
  lg('local ' + IntToStr(g));
end;

function Outer2(n: Integer): Integer;
  function Helper(k: Integer): Integer;
  begin
    if k > 2 then Exit(k * 10);
    Result := k;
  end;
var
  t: Integer;
begin
  t := Helper(n);
  if t > 10 then Exit(t + 1);
  Result := t;
end;

function Describe(const items: array of const): string;
var
  k: Integer;
begin
  Result := IntToStr(Length(items));
end;

begin
  lg(IntToStr(Outer2(1)) + ' ' + IntToStr(Outer2(5)));
  lg(Describe([1, 'two', 3.0]) + ' ' + Describe([]));
  lg(IntToStr(Guarded(1)) + ' ' + IntToStr(Guarded(0)));
  log := '';
  lg(IntToStr(ExitWith(21)) + ' ' + log);
  Counter;
  Counter;
  lg('counter ' + IntToStr(Counter));
  lg(IntToStr(Twice(4)) + ' ' + Twice('ab') + ' ' + IntToStr(Twice(1, 2)));
  g := 5;
  Outer;
  lg('global ' + IntToStr(g));
end.
