#language Pascal
function Twice(n: Integer): Integer;
begin
  Result := n * 2;
end;

var
  x: Variant;
begin
  lg(isset('twice'));
  lg(funexists('TWICE'));
  lg(funexists('lg'));
  x := 21;
  lg(funcall('twice', x));
  lg(x);
end.
