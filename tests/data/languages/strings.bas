#language Basic
Dim s, t, i, count, c
s = "Hello, World"
lg Mid(s, 1, 1) & Mid(s, 8, 1)
lg Len(s)
lg Mid(s, 8, 5)
lg InStr(s, "World")
lg UCase(s) & "|" & LCase(s)
t = ""
For i = Len(s) To 1 Step -1
  t = t & Mid(s, i, 1)
Next
lg t
s = "J" & Mid(s, 2)
lg s
count = 0
For i = 1 To Len(s)
  c = Mid(s, i, 1)
  If c >= "a" And c <= "z" Then count = count + 1
Next
lg count
lg Chr(Asc("a") + 2)
lg "[" & Trim("  padded  ") & "]"
lg CStr(CInt("41") + 1)
s = "abcdef"
s = Left(s, 1) & Mid(s, 5)
s = Left(s, 1) & "XYZ" & Mid(s, 2)
lg s
