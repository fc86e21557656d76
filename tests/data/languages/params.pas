#language Pascal
var a, b: Integer;
    s: string;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x; x := y; y := t;
end;

function Greet(const name: string; greeting: string = 'Hello'): string;
begin
  Result := greeting + ', ' + name;
end;

procedure Append(var text: string; const part: string);
begin
  text := text + part;
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
  begin
    Result := n;
    Exit;
  end;
  Result := Fib(n - 1) + Fib(n - 2);
end;

function Outer(n: Integer): Integer;
  function Twice(k: Integer): Integer;
  begin
    Twice := k * 2;
  end;
begin
  Result := Twice(n) + 1;
end;

begin
  a := 1; b := 2;
  Swap(a, b);
  lg(IntToStr(a) + ' ' + IntToStr(b));
  lg(Greet('Ann'));
  lg(greet('Bob', 'Hi'));
  s := 'ab';
  Append(s, 'cd');
  APPEND(S, 'ef');
  lg(s);
  lg(Fib(10));
  lg(Outer(20));
end.
