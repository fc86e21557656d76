#language Pascal
var
  squares: array[1..5] of Integer;
  names: array of string;
  grid: array[0..2, 0..2] of Integer;
  i, j, sum: Integer;
  line: string;
begin
  for i := Low(squares) to High(squares) do squares[i] := i * i;
  sum := 0;
  for i := 1 to 5 do sum := sum + squares[i];
  lg(sum);
  lg(Length(squares));
  SetLength(names, 3);
  names[0] := 'ann'; names[1] := 'bob'; names[2] := 'cy';
  lg(Length(names));
  line := '';
  for i := 0 to High(names) do line := line + UpperCase(names[i]) + ' ';
  lg(Trim(line));
  SetLength(names, 4);
  names[3] := 'dee';
  lg(names[3] + IntToStr(Length(names)));
  for i := 0 to 2 do
    for j := 0 to 2 do
      grid[i, j] := i * 3 + j;
  lg(grid[2, 1]);
  lg(grid[1][2]);
end.
