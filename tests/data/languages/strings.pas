#language Pascal
var s, t: string;
    i, count: Integer;
    c: Char;
begin
  s := 'Hello, World';
  lg(s[1] + s[8]);
  lg(Length(s));
  lg(Copy(s, 8, 5));
  lg(Pos('World', s));
  lg(UpperCase(s) + '|' + LowerCase(s));
  t := '';
  for i := Length(s) downto 1 do t := t + s[i];
  lg(t);
  s[1] := 'J';
  lg(s);
  count := 0;
  for i := 1 to Length(s) do
    if s[i] in ['a'..'z'] then Inc(count);
  lg(count);
  c := Chr(Ord('a') + 2);
  lg(c);
  lg('[' + Trim('  padded  ') + ']');
  lg(IntToStr(StrToInt('41') + 1));
  s := 'abcdef';
  Delete(s, 2, 3);
  Insert('XYZ', s, 2);
  lg(s);
end.
