Dim Counter
Counter = 10

Function Shout(s)
  Shout = UCase(s) & "!"
End Function
