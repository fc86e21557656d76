#language Pascal
type
  TColor = (cRed, cGreen, cBlue, cWhite);
  TColors = set of TColor;
  TChars = set of Char;
var
  a, b, c: TColors;
  vowels, letters: TChars;
  col: TColor;
  ch: Char;
  s: string;
  big, mask: Int64;

function Show(x: TColors): string;
var
  k: TColor;
begin
  Result := '';
  for k in x do Result := Result + IntToStr(Ord(k));
  Result := '[' + Result + ']';
end;

begin
  a := [cRed, cBlue];
  b := [cBlue, cRed];
  lg(BoolToStr(a = b, True) + ' ' + BoolToStr(a <> b, True));
  c := a + [cGreen];
  lg(Show(c));
  lg(Show(c * [cGreen, cWhite]));
  lg(Show(c - [cRed]));
  lg(BoolToStr(a <= c, True) + ' ' + BoolToStr(c <= a, True) + ' ' + BoolToStr(c >= a, True));
  Include(a, cWhite);
  Exclude(a, cRed);
  lg(Show(a));
  lg(BoolToStr(cBlue in a, True) + ' ' + BoolToStr(cRed in a, True));
  vowels := ['a', 'e', 'i', 'o', 'u'];
  letters := ['a'..'z'];
  s := '';
  for ch in vowels do s := s + ch;
  lg(s);
  s := '';
  for ch := 'a' to 'k' do
    if (ch in letters - vowels) then s := s + ch;
  lg(s);
  lg(BoolToStr([] = a - a, True));
  col := cGreen;
  lg(IntToStr(Ord(Succ(col))) + ' ' + IntToStr(Ord(Pred(col))));
  big := 1;
  big := big shl 40;
  lg(IntToStr(big));
  lg(IntToStr(big shr 38));
  mask := 1099511627775;
  lg(IntToStr(mask and 4294967296));
  lg(IntToStr(mask or 1));
  lg(IntToStr((big or 5) xor 4));
  lg(IntToStr(Succ(5)) + ' ' + IntToStr(Pred(5)) + ' ' + Succ('a'));
end.
