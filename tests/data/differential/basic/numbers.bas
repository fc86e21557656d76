#language Basic
' vb: expected output follows classic VB, checked by hand against its rules
Dim n As Integer, m As Long, d As Double, v, i
Dim arr(4)
Dim calls
n = 7 / 2
lg n
n = 5 / 2
lg n
n = 2.6
lg n
m = -3.5
lg m
d = 7 / 2
lg d
lg 0.1 + 0.2
lg 1 / 3
lg 0.00001
lg 123456789012345#
v = 1
For i = 1 To 20
  v = v * i
Next
lg v
lg "sum=" & (0.1 + 0.2)
lg CStr(2 / 3)
n = 10
n += 0.5
lg n
n = 3
n -= 1.5
lg n

Function Pick(k)
  calls = calls + 1
  Pick = k
End Function

Sub Bump(ByRef x, ByVal y As Integer)
  x = x + y
  i = i + 1
  x = x + 100
End Sub

For i = 0 To 4
  arr(i) = i
Next
i = 1
Bump arr(i), 2.5
lg arr(1) & " " & arr(2) & " " & i
calls = 0
arr(Pick(3)) += 5
lg arr(3) & " " & calls

Function Half(ByVal k As Integer) As Integer
  Half = k / 2
End Function
lg Half(9)
lg Half(2.5)
