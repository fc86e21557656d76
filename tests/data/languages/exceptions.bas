#language Basic
Dim n

Sub Check(v)
  If v < 0 Then Throw New Exception("negative: " & v)
  lg "ok " & v
End Sub

Try
  Check 1
  Check -2
  lg "not reached"
Catch e As Exception
  lg "caught " & e.Message
End Try
Try
  Try
    Check -3
  Finally
    lg "finally runs"
  End Try
Catch e
  lg "outer " & E.MESSAGE
End Try
Try
  n = CInt("12x")
Catch
  lg "bad number"
End Try
Try
  Try
    Throw New Exception("inner")
  Catch e
    lg "rethrow " & e.Message
    Throw
  End Try
Catch e
  lg "again " & e.Message
End Try
lg "end"
