#language Pascal
{ A var parameter called through funcall changes the caller's variable. }
var
  x, y: Variant;
  s: string;

procedure Bump(var n: Integer; amount: Integer);
begin
  n := n + amount;
  amount := 0;
end;

function Wrap(var s: string; tail: string): string;
begin
  s := '[' + s + ']';
  Result := s + tail;
end;

begin
  x := 40;
  y := 2;
  funcall('bump', x, y);
  lg(IntToStr(x) + ' ' + IntToStr(y));
  s := 'a';
  lg(funcall('WRAP', s, '!') + ' ' + s);
  lg(funcall('wrap'));
end.
