#language Basic
' The idioms of a site script, alike in every language.
Dim page, r

Sub onlink(obj, text)
  print "link " & text & " " & obj.SubMatchs(1)
End Sub

Sub onpiece(i, piece, para)
  print "piece " & i & " " & piece & " " & para
End Sub

page = down(base & "/gbk-meta")
print getmidstr(page, "<body>", "</body>")
print regmatch(page, "<title>(.*?)</title>", 1) & " " & regmatchs(page, "x||<(body)>", 1)
print regreplace(page, "^.*<body>|</body>.*$", "")
_Get.RequestHead("X-A") = "one"
_Get.Referer = "http://r.example/"
print down(base & "/echo/site", "GBK", "POST", "q=中")
print _Get.ResponseCode & " " & _Get.URL
Set r = CreateReg("a(\d)", "a1 a2")
print r.MatchCount & " " & r.Matchs(1)
r.Free
regpick "onlink", "a1a2", "a(\d)"
splitpick "onpiece", "x||y", "||", "p"
print down(base & "/missing")
