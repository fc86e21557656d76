#language Pascal
{$I units_lib.pas}
begin
  lg(Shout('unit'));
  Counter := Counter + 5;
  lg(Counter);
end.
