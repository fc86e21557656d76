/*
 * Tests 1-based indexing, where s[1] is 'H' and s[8] is 'W', along with search, case and trimming;
 * Delete then Insert turn abcdef into aef and then aXYZef.
 */
#language C
string s, t;
int i, count;
char c;
s = "Hello, World";
lg(s[1] + s[8]);
lg(Length(s));
lg(Copy(s, 8, 5));
lg(Pos("World", s));
lg(UpperCase(s) + "|" + LowerCase(s));
t = "";
for (i = Length(s); i >= 1; i--) t = t + s[i];
lg(t);
s[1] = 'J';
lg(s);
count = 0;
for (i = 1; i <= Length(s); i++)
  if (s[i] >= 'a' && s[i] <= 'z') count++;
lg(count);
c = Chr(Ord('a') + 2);
lg(c);
lg("[" + Trim("  padded  ") + "]");
lg(IntToStr(StrToInt("41") + 1));
s = "abcdef";
Delete(s, 2, 3);
Insert("XYZ", s, 2);
lg(s);
