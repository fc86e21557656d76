#language Basic
Dim squares(5), names(), grid(2, 2)
Dim i, j, sum, line
For i = 1 To 5
  squares(i) = i * i
Next
sum = 0
For i = 1 To 5
  sum = sum + squares(i)
Next
lg sum
lg UBound(squares)
ReDim names(2)
names(0) = "ann" : names(1) = "bob" : names(2) = "cy"
lg UBound(names) + 1
line = ""
For i = 0 To UBound(names)
  line = line & UCase(names(i)) & " "
Next
lg Trim(line)
ReDim Preserve names(3)
names(3) = "dee"
lg names(3) & (UBound(names) + 1)
For i = 0 To 2
  For j = 0 To 2
    grid(i, j) = i * 3 + j
  Next
Next
lg grid(2, 1)
lg grid(1, 2)
