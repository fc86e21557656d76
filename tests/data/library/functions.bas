#language Basic
' Every library function once or more; home is the program folder.
Dim parts, list, tasks, fields, letters, numbers, blank(), nums(2)
Dim i, r1, r2, r3, r4, stamp, t0, t8, ok, wide, cpu, guid, c

Function yn(b)
  If b Then
    yn = "yes"
  Else
    yn = "no"
  End If
End Function

Function pair(x, y)
  pair = x & "|" & y
End Function

Function grow(lst, item)
  lst(0) = lst(0) & item
  grow = UBound(lst) + 1
End Function

Sub broken()
  Throw New Exception("inside")
End Sub

parts = split("a||b||c")
lg "split " & parts(1) & " " & split("x,y", ",")(1) & " " & (UBound(split("")) + 1)
lg "implode " & implode("-", parts) & " [" & implode("-", blank) & "] " & implode("||", split("p||q"))
lg "replace " & replace("aAa", "a", "x") & " " & replace("aAa", "a", "x", False) & " " & _
   replace("aAa", "a", "x", True, False) & " [" & replace("", "a", "x") & "] " & replace("abc", "", "x")
lg "urlencode " & urlencode(" ") & " " & urlencode("中") & " " & urlencode("中", True) & " " & _
   urlencode(utf8encode("中")) & " " & urlencode(ansistring("中")) & " " & urlencode("a b", True)
lg "urldecode " & urldecode("a%20b+c")
lg "base64encode " & base64encode("abc") & " " & base64encode("a") & " " & base64encode(ansistring("中")) & _
   " " & base64encode(gzencode("abc"))
lg "base64decode " & base64decode("YWJj") & " " & base64decode("YQ==YWJj") & " [" & base64decode("YWJ") & "]"
lg "Encrypt " & Encrypt("abc") & " " & encrypt("abc", "958") & " [" & Encrypt("") & "]"
lg "Decrypt " & Decrypt("WFdb") & " " & Decrypt(Encrypt("Hello, world", "key"), "key")
lg "escape " & escape("A中") & " " & escape("a b") & " " & Escape("@*_+-./")
lg "unescape " & unescape("A%u4E2D%41") & " " & unescape(escape("@*_+-./"))
lg "gz " & gzdecode(gzencode("中文")) & " " & gzdecode(base64decode("H4sIAAAAAAAAAEtMSgYAwkEkNQMAAAA="))
lg "gzfile " & yn(gzsavefile("gz/t.gz", "中文")) & " " & gzreadfile("gz/t.gz") & " [" & gzreadfile("gz/none.gz") & "]"
lg "sqlquto " & sqlquto("O'Neil") & " " & sqlquto("")
lg "bytelength " & bytelength("中a") & " " & bytelength("abc") & " " & bytelength("")
lg "high " & high(parts) & " " & high(blank) & " low " & low(parts)

ok = rand(1) = 0 And rand(0) = 0
wide = False
For i = 1 To 200
  r1 = rand(10) : r2 = rand(5, 10) : r3 = rand(3, 2) : r4 = rand(0, 2)
  ok = ok And r1 >= 0 And r1 <= 9 And r2 >= 5 And r2 <= 14 And (r3 = 3 Or r3 = 4) And (r4 = 0 Or r4 = 1)
  wide = wide Or r1 >= 5
Next
lg "rand " & yn(ok) & " " & yn(wide)

lg "none " & free(parts) & " " & selfile("", "") & " " & seldir("")
lg "md5 " & md5("abc") & " " & md5("abc", 8) & " " & md5("中文") & " " & yn(md5("中文") = md5("汉字"))
savefile "h/abc.txt", "abc"
lg "md5file " & md5file("h/abc.txt") & " " & md5file("h/abc.txt", 4) & " [" & md5file("h/none.txt") & "]"

lg "names " & yn(isset("split")) & " " & yn(funexists("split")) & " " & yn(isset("pair")) & " " & _
   yn(funexists("PAIR")) & " " & yn(isset("nothing")) & " " & yn(funexists("nothing"))
list = split("a")
lg "funcall " & funcall("pair", "a", "b") & " " & funcall("pair", "a") & " " & funcall("nothing", 1) & " " & _
   funcall("broken") & " " & funcall("grow", list, "z") & " " & list(0)

Try
  createobject("Scripting.Dictionary")
Catch e
  lg "createobject " & e.Message
End Try
lg "utf8 " & utf8decode(utf8encode("中文")) & " " & utf8encode("中文") & " " & bytelength(utf8encode("中"))
lg "ansistring " & ansistring("中文")
lg "getmidstr " & getmidstr("<b>x</b>", "<b>", "</b>") & " [" & getmidstr("</b><b>x", "<b>", "</b>") & "] [" & _
   getmidstr("<b>xyz", "<b>", "</b>") & "] " & getmidstr("<b>xyz", "<b>", "</b>", True)
lg "cutstr " & cutstr("abcdef", 3) & " " & cutstr("abcdef", 3, "...") & " " & cutstr("abc", 3, "...") & " " & _
   cutstr("[a]", "[", "]") & " " & cutstr("a3b5", "3", "5")
lg "match " & match("<a href=x.htm>Ch 1</a>", "href=(*)>(*)</a>") & " " & _
   match("k1=red;k2=blue;", "k1=(*);[*]k2=(*);", ",") & " " & match("xAyBz", "a(*)b[*]") & " [" & _
   match("abc", "a[*]c") & "] " & match("a1b", "a{}b", "||", "[*]", "{}")
lg "chinese " & gb2big("国门") & " " & big2gb("國門") & " " & full2half("ＡＢＣ４５６") & " [" & gb2big & big2gb & _
   full2half & "]"
lg "abspath " & abspath("http://h/a/b.html", "../c.html") & " " & abspath("http://h/a/b.html", "?p=2")

lg "saveini " & saveini("cfg/t.ini", "main", "key", "value")
lg "readini " & readini("cfg/t.ini", "main", "key") & " " & readini("cfg/t.ini", "main", "none", "dflt") & _
   " [" & readini("cfg/none.ini", "main", "key") & "]"

lg "gettickcount " & yn(gettickcount > 0)
guid = getguid
ok = Len(guid) = 36
For i = 1 To 36
  c = Mid(guid, i, 1)
  If i = 9 Or i = 14 Or i = 19 Or i = 24 Then
    ok = ok And c = "-"
  Else
    ok = ok And InStr("0123456789abcdef", c) > 0
  End If
Next
lg "getguid " & yn(ok) & " " & yn(getguid <> guid)

savefile "d/x/1.txt", "1"
savefile "d/c.txt", "c"
lg "folders " & getdirs("d") & " " & getfiles("d") & " [" & getfiles("d", "*.doc") & "] [" & getdirs("none") & "]"
lg "getfilesize " & getfilesize("d/c.txt") & " " & getfilesize("d/*.txt") & " " & getfilesize("d/x") & " " & _
   getfilesize("d/none.txt")
lg "replacefilenamechars " & replacefilenamechars("a/b:c*?.txt")
lg "savefile " & yn(savefile("f/a.txt", "hello")) & " " & yn(savefile("f/a.txt", " world", True)) & " " & _
   readfile("f/a.txt") & " " & yn(fileexists("f/a.txt")) & " " & yn(fileexists("f"))
lg "renamefile " & yn(renamefile("f/a.txt", "f/b.txt")) & " " & yn(fileexists("f/a.txt")) & " " & _
   yn(renamefile("d/c.txt", "f/b.txt")) & " " & getfilesize("f/b.txt")
lg "deletefile " & yn(deletefile("f/b.txt")) & " " & yn(fileexists("f/b.txt")) & " " & yn(deletefile("f/b.txt")) & _
   " [" & readfile("f/b.txt") & "]"
savefile "f/u.txt", utf8encode("中")
savefile "f/g.txt", "中"
lg "bytes " & getfilesize("f/u.txt") & " " & getfilesize("f/g.txt") & " " & readfile("f/u.txt") & " " & _
   readfile("f/g.txt")
lg "savefile2 " & yn(savefile2("f/2.txt", "中a")) & " " & getfilesize("f/2.txt") & " " & _
   yn(savefile2("f/2.txt", "中", True)) & " " & readfile("f/2.txt")
stamp = getfiletime("f/2.txt", 1, 0)
lg "getfiletime " & yn(stamp Mod 2 = 0) & " " & (stamp - getfiletime("f/2.txt")) & " " & _
   yn(Abs(TIMESTAMP(0) - stamp) < 120) & " " & getfiletime("f/none.txt")
lg "path " & getfiledir("/a/b.txt") & " " & getfileext("/a/b.txt") & " " & getfilename("/a/b.txt") & " [" & _
   getfileext("/a.b/c") & "] " & getfiledir("http://h/x/y.htm") & " " & getfilename("http://h/x/y.htm")
lg "getcookie [" & getcookie("http://127.0.0.1/") & "]"

t0 = TIMESTAMP(0)
t8 = TIMESTAMP
lg "TIMESTAMP " & yn(t0 - t8 >= 28799 And t0 - t8 <= 28800) & " " & yn(TIMESTAMP(1) - t0 >= 3600)

tasks = gettasklist
fields = split(tasks(0), "||")
lg "gettasklist " & yn(high(tasks) > 0) & " " & high(fields) & " " & yn(high(gettasklist("leafcast")) >= 0) & _
   " " & yn(high(gettasklist("leafcast", False)) < high(tasks))
lg "gettaskexists " & yn(gettaskexists("LEAFCAST")) & " " & yn(gettaskexists("")) & " " & _
   yn(gettaskexists("no-such-program-here"))
cpu = getcpuuseage
cpu = getcpuuseage
lg "getcpuuseage " & yn(cpu >= 0 And cpu <= 100)

lg "run " & run("touch " & home & "/ran.txt", True) & " " & yn(fileexists("ran.txt"))

nums(0) = 3 : nums(1) = 1 : nums(2) = 2
IntSort nums
lg "IntSort " & nums(0) & "," & nums(1) & "," & nums(2)
letters = split("a||b")
ReDim numbers(1)
numbers(0) = 4 : numbers(1) = 5
lg "InArray " & yn(InArray("b", letters)) & " " & yn(InArray("B", letters)) & " " & _
   yn(InArray("x", numbers)) & " " & yn(InArray("5", numbers))
lg "const " & SplitStr & " " & UseRegStr & " " & MAXINT
