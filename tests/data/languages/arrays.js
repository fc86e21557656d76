var squares = [], names = [], grid = [[0, 0, 0], [0, 0, 0], [0, 0, 0]];
var i, j, sum, line;
for (i = 1; i <= 5; i++) squares[i] = i * i;
sum = 0;
for (i = 1; i <= 5; i++) sum += squares[i];
lg(sum);
lg(squares.length - 1);
names = ['ann', 'bob', 'cy'];
lg(names.length);
line = '';
for (i = 0; i < names.length; i++) line = line + names[i].toUpperCase() + ' ';
lg(line.trim());
names.push('dee');
lg(names[3] + names.length);
for (i = 0; i < 3; i++)
  for (j = 0; j < 3; j++)
    grid[i][j] = i * 3 + j;
lg(grid[2][1]);
lg(grid[1][2]);
