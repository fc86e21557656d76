#language Pascal
var
  a: array[1..3] of Integer;
  d: array of Integer;
  i: Integer;

function Sum(const v: array of Integer): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := Low(v) to High(v) do Result := Result + v[k];
end;

function Describe(v: array of Integer): string;
begin
  v[0] := 1000;
  Result := IntToStr(Low(v)) + '..' + IntToStr(High(v)) + ' len ' + IntToStr(Length(v)) +
    ' first ' + IntToStr(v[0]);
end;

procedure Fill(var v: array of Integer; x: Integer);
var
  k: Integer;
begin
  for k := 0 to High(v) do v[k] := x + k;
end;

begin
  a[1] := 10;
  a[2] := 20;
  a[3] := 30;
  lg(Describe(a));
  lg(IntToStr(a[1]));
  lg(IntToStr(Sum(a)));
  SetLength(d, 4);
  for i := 0 to 3 do d[i] := i * 2;
  lg(Describe(d));
  lg(IntToStr(d[0]));
  lg(IntToStr(Sum(d)));
  Fill(a, 7);
  lg(IntToStr(a[1]) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]));
  Fill(d, 1);
  lg(IntToStr(d[0]) + ' ' + IntToStr(d[3]));
  lg(IntToStr(Low(a)) + ' ' + IntToStr(High(a)) + ' ' + IntToStr(Length(a)));
end.
