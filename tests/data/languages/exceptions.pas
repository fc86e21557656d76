#language Pascal
var n: Integer;

procedure Check(v: Integer);
begin
  if v < 0 then raise Exception.Create('negative: ' + IntToStr(v));
  lg('ok ' + IntToStr(v));
end;

begin
  try
    Check(1);
    Check(-2);
    lg('not reached');
  except
    on E: Exception do lg('caught ' + E.Message);
  end;
  try
    try
      Check(-3);
    finally
      lg('finally runs');
    end;
  except
    on E: Exception do lg('outer ' + e.message);
  end;
  try
    n := StrToInt('12x');
  except
    lg('bad number');
  end;
  try
    try
      raise Exception.Create('inner');
    except
      on E: Exception do
      begin
        lg('rethrow ' + E.Message);
        raise;
      end;
    end;
  except
    on E: Exception do lg('again ' + E.Message);
  end;
  lg('end');
end.
