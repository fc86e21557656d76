#language Basic
' A ByRef parameter called through funcall changes the caller's variable.
Dim x, y, s

Sub Bump(ByRef n, amount)
  n = n + amount
  amount = 0
End Sub

Function Wrap(ByRef s, tail)
  s = "[" & s & "]"
  Wrap = s & tail
End Function

x = 40
y = 2
funcall "bump", x, y
lg x & " " & y
s = "a"
lg funcall("WRAP", s, "!") & " " & s
lg funcall("wrap")
