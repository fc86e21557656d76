var Counter: Integer = 10;

function Shout(const s: string): string;
begin
  Result := UpperCase(s) + '!';
end;
