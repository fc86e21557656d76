#language Pascal
type
  TWords = array of string;
var
  s, t, u: string;
  words: TWords;
  i, n, count: Integer;
  c: Char;

function SplitWords(const text: string): TWords;
var
  start, k: Integer;
begin
  SetLength(Result, 0);
  start := 1;
  for k := 1 to Length(text) + 1 do
    if (k > Length(text)) or (text[k] = ' ') then
    begin
      if k > start then
      begin
        SetLength(Result, Length(Result) + 1);
        Result[High(Result)] := Copy(text, start, k - start);
      end;
      start := k + 1;
    end;
end;

function Reverse(const text: string): string;
var
  k: Integer;
begin
  Result := '';
  for k := Length(text) downto 1 do Result := Result + text[k];
end;

function CountChar(const text: string; what: Char): Integer;
var
  k: Integer;
begin
  Result := 0;
  for k := 1 to Length(text) do
    if text[k] = what then Inc(Result);
end;

procedure Capitalize(var text: string);
begin
  if Length(text) > 0 then text[1] := Chr(Ord(text[1]) - 32);
end;

begin
  s := '  the quick  brown fox  ';
  words := SplitWords(s);
  lg(IntToStr(Length(words)) + ' words');
  for i := 0 to High(words) do lg(IntToStr(i) + ':' + words[i]);
  lg('[' + Trim(s) + '] [' + TrimLeft(s) + '] [' + TrimRight(s) + ']');
  lg(Reverse('abcdef'));
  lg(IntToStr(CountChar('mississippi', 's')));
  t := 'hello';
  Capitalize(t);
  lg(t);
  u := 'abc';
  Insert('XY', u, 2);
  lg(u);
  Delete(u, 1, 2);
  lg(u);
  lg(IntToStr(Pos('ss', 'mississippi')) + ' ' + IntToStr(Pos('zz', 'abc')));
  lg(Copy('abcdef', 3, 2) + '|' + Copy('abcdef', 5, 10) + '|' + Copy('abc', 4, 1) + '|');
  lg(UpperCase('MiXeD 1') + ' ' + LowerCase('MiXeD 1'));
  lg(StringOfChar('-', 5) + QuotedStr('it''s'));
  n := 0;
  for c := 'a' to 'e' do n := n + Ord(c);
  lg(IntToStr(n) + ' ' + Chr(n div 5));
  count := 0;
  s := 'a1b22c333';
  for i := 1 to Length(s) do
    if s[i] in ['0'..'9'] then count := count + StrToInt(s[i]);
  lg(IntToStr(count));
  lg(IntToStr(StrToIntDef('12x', -1)) + ' ' + IntToStr(StrToInt(' 42')));
  lg(IntToStr(Length('')) + ' ' + IntToStr(Ord('A')) + ' ' + IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Trunc(-2.7)));
  lg(FloatToStr(1 / 4) + ' ' + FloatToStr(2.5 * 4) + ' ' + FloatToStr(1 / 3));
  lg(IntToStr(-7 div 2) + ' ' + IntToStr(-7 mod 2) + ' ' + IntToStr(Abs(-5)) + ' ' + IntToStr(Max(3, 9)));
end.
