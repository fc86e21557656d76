#language Pascal
type
  TPoint = record
    X, Y: Integer;
    Name: string;
  end;
  TBag = record
    Items: array of Integer;
    Fixed: array[1..3] of Integer;
  end;
var
  pts: array[1..3] of TPoint;
  dyn: array of TPoint;
  p, q: TPoint;
  a, b: TBag;
  i, calls: Integer;
  nums: array[0..4] of Integer;

function Pick(k: Integer): Integer;
begin
  calls := calls + 1;
  Result := k;
end;

procedure Bump(var v: Integer);
begin
  v := v + 10;
  i := i + 1;
  v := v + 100;
end;

begin
  for i := 1 to 3 do
  begin
    pts[i].X := i;
    pts[i].Y := i * i;
    pts[i].Name := 'p' + IntToStr(i);
  end;
  for i := 1 to 3 do
    lg(pts[i].Name + '=' + IntToStr(pts[i].X) + ',' + IntToStr(pts[i].Y));
  SetLength(dyn, 2);
  dyn[0].X := 7;
  dyn[1].Name := 'second';
  lg(IntToStr(dyn[0].X) + ' ' + dyn[1].Name + ' ' + IntToStr(Length(dyn)));
  p := pts[2];
  p.X := 99;
  lg(IntToStr(pts[2].X) + ' ' + IntToStr(p.X));
  q := p;
  q.Name := 'copy';
  lg(p.Name + ' ' + q.Name);
  SetLength(a.Items, 2);
  a.Items[0] := 1;
  a.Fixed[1] := 5;
  b := a;
  b.Items[0] := 42;
  b.Fixed[1] := 6;
  lg(IntToStr(a.Items[0]) + ' ' + IntToStr(a.Fixed[1]) + ' ' + IntToStr(b.Fixed[1]));
  for i := 0 to 4 do nums[i] := i;
  i := 1;
  Bump(nums[i]);
  lg(IntToStr(nums[1]) + ' ' + IntToStr(nums[2]) + ' ' + IntToStr(i));
  calls := 0;
  Inc(nums[Pick(3)], 5);
  Dec(nums[Pick(4)]);
  lg(IntToStr(nums[3]) + ' ' + IntToStr(nums[4]) + ' calls=' + IntToStr(calls));
  dyn[1] := pts[1];
  pts[1].X := -1;
  lg(IntToStr(dyn[1].X) + ' ' + dyn[1].Name);
end.
