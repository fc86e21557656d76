#language Pascal
const
  Size = 10 div 3;
  Half = 7 mod 4;
type
  TDay = (dMon, dTue, dWed, dThu, dFri);
  TPair = record
    Key: string;
    Value: Integer;
  end;
  TIntFunc = function(x: Integer): Integer;
const
  Origin: TPair = (Key: 'origin'; Value: 0);
  Names: array[TDay] of string = ('Mon', 'Tue', 'Wed', 'Thu', 'Fri');
var
  hours: array[TDay] of Integer;
  grid: array of array of Integer;
  d: TDay;
  f: TIntFunc;
  fixed: array[1..Size] of Integer;
  i, j, sum: Integer;
  x: Double;
  p: TPair;

function Square(x: Integer): Integer;
begin
  Result := x * x;
end;

function Negate(x: Integer): Integer;
begin
  Result := -x;
end;

function Apply(fn: TIntFunc; v: Integer): Integer;
begin
  Result := fn(v);
end;

begin
  lg(Format('%d items, %s, %5.2f|%-4d|%4s|', [3, 'abc', 3.14159, 42, 'x']));
  lg(Format('%x %.3d %%', [255, 7]));
  lg(Format('%.1f %.0f %n', [2.25, 0.5, 1234567.891]));
  lg(IntToStr(High(Integer)) + ' ' + IntToStr(Low(Integer)) + ' ' + IntToStr(High(Byte)));
  lg(IntToStr(Ord(High(TDay))) + ' ' + IntToStr(Ord(Low(TDay))));
  for d := Low(TDay) to High(TDay) do hours[d] := Ord(d) * 2;
  sum := 0;
  for d := dMon to dFri do sum := sum + hours[d];
  lg(Names[dWed] + ' ' + IntToStr(sum));
  lg(Names[Succ(dMon)] + ' ' + Names[Pred(dFri)]);
  x := 3.75;
  lg(FloatToStr(Frac(x)) + ' ' + FloatToStr(Frac(-2.5)));
  lg(Origin.Key + ' ' + IntToStr(Origin.Value));
  p := Origin;
  p.Key := 'moved';
  lg(Origin.Key + ' ' + p.Key);
  f := @Square;
  lg(IntToStr(f(7)) + ' ' + IntToStr(Apply(@Negate, 5)) + ' ' + IntToStr(Apply(f, 3)));
  SetLength(grid, 3, 4);
  for i := 0 to 2 do
    for j := 0 to 3 do grid[i][j] := i * 10 + j;
  lg(IntToStr(Length(grid)) + ' ' + IntToStr(Length(grid[2])) + ' ' + IntToStr(grid[2][3]));
  lg(IntToStr(Size) + ' ' + IntToStr(Half) + ' ' + IntToStr(High(fixed)));
  lg(IntToStr(Succ(High(Byte))));
end.
