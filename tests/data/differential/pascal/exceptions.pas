#language Pascal
var
  trace: string;
  i, total: Integer;

function ParseDigit(c: Char): Integer;
begin
  if (c < '0') or (c > '9') then
    raise Exception.Create('not a digit: ' + c);
  Result := Ord(c) - Ord('0');
end;

function SafeSum(const s: string): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := 1 to Length(s) do
  begin
    try
      Result := Result + ParseDigit(s[k]);
    except
      on E: Exception do
        trace := trace + '<' + E.Message + '>';
    end;
  end;
end;

function Nested(level: Integer): string;
begin
  Result := 'start';
  try
    try
      if level > 1 then raise Exception.Create('deep');
      Result := Result + '-body';
    finally
      Result := Result + '-inner';
    end;
  except
    on E: Exception do Result := Result + '-caught ' + E.Message;
  end;
  Result := Result + '-end';
end;

begin
  trace := '';
  lg(IntToStr(SafeSum('1a2b3')) + ' ' + trace);
  lg(Nested(1));
  lg(Nested(2));
  total := 0;
  for i := 1 to 5 do
  begin
    try
      if i mod 2 = 0 then raise Exception.Create('even ' + IntToStr(i));
      total := total + i;
    except
      on E: Exception do total := total + 100;
    end;
  end;
  lg(IntToStr(total));
  try
    StrToInt('abc');
  except
    on E: EConvertError do lg('convert error');
  end;
  try
    i := 0;
    lg(IntToStr(10 div i));
  except
    on E: EDivByZero do lg('div: ' + E.Message);
  end;
  try
    try
      raise Exception.Create('first');
    except
      on E: Exception do
      begin
        lg('handling ' + E.Message);
        raise;
      end;
    end;
  except
    on E: Exception do lg('outer ' + E.Message);
  end;
end.
