#language Basic
Dim a, b, s

Sub Swap(ByRef x, ByRef y)
  Dim t
  t = x
  x = y
  y = t
End Sub

Function Greet(ByVal name, Optional greeting = "Hello")
  Greet = greeting & ", " & name
End Function

Sub Append(ByRef text, part)
  text = text & part
End Sub

Function Fib(n)
  If n < 2 Then
    Fib = n
    Exit Function
  End If
  Fib = Fib(n - 1) + Fib(n - 2)
End Function

Function Twice(k)
  Twice = k * 2
End Function

Function Outer(n)
  Outer = Twice(n) + 1
End Function

a = 1 : b = 2
Swap a, b
lg a & " " & b
lg Greet("Ann")
lg greet("Bob", "Hi")
s = "ab"
Append s, "cd"
Call APPEND(S, "ef")
lg s
lg Fib(10)
lg Outer(20)
