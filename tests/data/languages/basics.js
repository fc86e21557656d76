var i, total, s;
lg();
lg('sum');
total = 0;
for (i = 1; i <= 10; i++)
  if (i % 2 == 0) total += i;
lg(total);
lg(Math.trunc(17 / 5));
i = 0;
do {
  i += 3;
} while (i <= 10);
lg(i);
while (i > 0) i -= 4;
lg(i);
for (i = 3; i >= 1; i--) {
  switch (i) {
    case 1: lg('one'); break;
    case 2:
    case 3: lg('two or three'); break;
  }
}
if (7 >= 6 && 7 <= 9) lg('high'); else lg('other');
s = '';
for (i = 1; i <= 3; i++) s = s + i + ';';
lg(s);
if (5 > 3 && !(2 > 3)) lg('logic');
lg(6 & 3);
lg(6 | 1);
lg(5 ^ 1);
