#language Basic
Dim i, total, s
lg
lg "sum"
total = 0
For i = 1 To 10
  If i Mod 2 = 0 Then total = total + i
Next
lg total
lg 17 \ 5
i = 0
Do
  i = i + 3
Loop Until i > 10
lg i
While i > 0
  i = i - 4
Wend
lg i
For i = 3 To 1 Step -1
  Select Case i
    Case 1
      lg "one"
    Case 2, 3
      lg "two or three"
  End Select
Next
Select Case 7
  Case 1 To 5
    lg "low"
  Case 6 To 9
    lg "high"
  Case Else
    lg "other"
End Select
s = ""
For i = 1 To 3
  s = s & i & ";"
Next
lg s
If 5 > 3 And Not (2 > 3) Then lg "logic"
lg 6 And 3
lg 6 Or 1
lg 5 Xor 1
