/*
 * Exercises a fixed array filled from index 1, a dynamic string array grown with SetLength, and a
 * 3 by 3 grid filled row by row.
 */
#language C
int squares[6];
string names[];
int grid[3][3];
int i, j, sum;
string line;
for (i = 1; i <= 5; i++) squares[i] = i * i;
sum = 0;
for (i = 1; i <= 5; i++) sum += squares[i];
lg(sum);
lg(High(squares));
SetLength(names, 3);
names[0] = "ann"; names[1] = "bob"; names[2] = "cy";
lg(Length(names));
line = "";
for (i = 0; i <= High(names); i++) line = line + UpperCase(names[i]) + " ";
lg(Trim(line));
SetLength(names, 4);
names[3] = "dee";
lg(names[3] + IntToStr(Length(names)));
for (i = 0; i < 3; i++)
  for (j = 0; j < 3; j++)
    grid[i][j] = i * 3 + j;
lg(grid[2][1]);
lg(grid[1][2]);
