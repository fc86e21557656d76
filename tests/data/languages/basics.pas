#language Pascal
var
  i, total: Integer;
  s: string;
begin
  lg();
  lg('sum');
  total := 0;
  for i := 1 to 10 do
    if i mod 2 = 0 then total := total + i;
  lg(total);
  lg(17 div 5);
  i := 0;
  repeat
    i := i + 3;
  until i > 10;
  lg(i);
  while i > 0 do i := i - 4;
  lg(i);
  for i := 3 downto 1 do
    case i of
      1: lg('one');
      2, 3: lg('two or three');
    end;
  case 7 of
    1..5: lg('low');
    6..9: lg('high');
  else
    lg('other');
  end;
  s := '';
  for i := 1 to 3 do s := s + IntToStr(i) + ';';
  lg(s);
  if (5 > 3) and not (2 > 3) then lg('logic');
  lg(6 and 3);
  lg(6 or 1);
  lg(5 xor 1);
end.
