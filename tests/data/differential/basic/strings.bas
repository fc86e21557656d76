#language Basic
' vb: expected output follows classic VB, checked by hand against its rules
Dim s, i, n, total, word
Dim count As Integer

Function Reverse(ByVal text As String) As String
  Dim k, out
  out = ""
  For k = Len(text) To 1 Step -1
    out = out & Mid(text, k, 1)
  Next
  Reverse = out
End Function

Function CountOf(text, what)
  Dim k, found
  found = 0
  For k = 1 To Len(text)
    If Mid(text, k, 1) = what Then found = found + 1
  Next
  CountOf = found
End Function

Sub Tally(ByVal amount)
  Dim total
  total = amount * 2
  count = count + 1
End Sub

s = "  Hello, World  "
lg "[" & Trim(s) & "][" & LTrim(s) & "][" & RTrim(s) & "]"
lg Len(s) & " " & UCase("abc") & " " & LCase("XyZ")
lg Left("abcdef", 2) & "|" & Right("abcdef", 3) & "|" & Mid("abcdef", 3) & "|" & Mid("abcdef", 2, 2)
lg InStr("mississippi", "ss") & " " & InStr(5, "mississippi", "ss") & " " & InStr("abc", "z")
lg Reverse("stressed")
lg CountOf("banana", "a")
lg 17 \ 5 & " " & 17 Mod 5 & " " & 2 ^ 10 & " " & -7 \ 2
lg 1.5 & "|" & 10 / 4 & "|" & 1 / 8
total = 0
For i = 10 To 1 Step -3
  total = total + i
Next
lg total
n = 0
Do While n < 100
  n = n * 2 + 1
Loop
lg n
n = 0
Do
  n = n + 7
Loop Until n Mod 5 = 0
lg n
For i = 1 To 10
  If i * i > 30 Then Exit For
Next
lg i
For Each word In Array("red", "green", "blue")
  Select Case Len(word)
    Case 3
      lg word & " three"
    Case 4, 5
      lg word & " four or five"
    Case Else
      lg word & " other"
  End Select
Next
total = 5
count = 0
Tally 3
Tally 4
lg total & " " & count
Try
  Throw New Exception("bad input")
Catch e As Exception
  lg "caught " & e.Message
End Try
lg CInt("12") + 1 & " " & CDbl("2.5") * 2 & " " & CStr(True) & " " & CBool(0)
lg Asc("A") & Chr(66) & " " & Len(Space(3)) & " " & StrReverse("abc") & " " & Int(-2.5) & " " & Fix(-2.5)
