#language Pascal
type
  TBook = record
    Title: string;
    Chapters: Integer;
  end;
  TBooks = array of TBook;
var
  books: TBooks;
  primes: array[1..10] of Integer;
  i, n, found: Integer;
  line: string;

procedure AddBook(var list: TBooks; const title: string; chapters: Integer);
begin
  SetLength(list, Length(list) + 1);
  list[High(list)].Title := title;
  list[High(list)].Chapters := chapters;
end;

procedure SortByChapters(var list: TBooks);
var
  a, b: Integer;
  tmp: TBook;
begin
  for a := 0 to High(list) - 1 do
    for b := 0 to High(list) - 1 - a do
      if list[b].Chapters > list[b + 1].Chapters then
      begin
        tmp := list[b];
        list[b] := list[b + 1];
        list[b + 1] := tmp;
      end;
end;

function BinarySearch(const values: array of Integer; target: Integer): Integer;
var
  lo, hi, mid: Integer;
begin
  Result := -1;
  lo := Low(values);
  hi := High(values);
  while lo <= hi do
  begin
    mid := (lo + hi) div 2;
    if values[mid] = target then Exit(mid);
    if values[mid] < target then lo := mid + 1 else hi := mid - 1;
  end;
end;

function ChapterNumber(const title: string): Integer;
var
  k, start: Integer;
begin
  Result := 0;
  start := Pos('#', title);
  if start = 0 then Exit;
  for k := start + 1 to Length(title) do
    if (title[k] >= '0') and (title[k] <= '9') then
      Result := Result * 10 + Ord(title[k]) - Ord('0')
    else
      Break;
end;

function Gcd(a, b: Integer): Integer;
begin
  if b = 0 then Result := a else Result := Gcd(b, a mod b);
end;

begin
  AddBook(books, 'Night', 120);
  AddBook(books, 'Rain', 35);
  AddBook(books, 'Hill', 78);
  AddBook(books, 'Sea', 12);
  SortByChapters(books);
  line := '';
  for i := 0 to High(books) do
    line := line + books[i].Title + '(' + IntToStr(books[i].Chapters) + ') ';
  lg(Trim(line));
  n := 0;
  i := 2;
  while n < 10 do
  begin
    found := 2;
    while (found * found <= i) and (i mod found <> 0) do Inc(found);
    if found * found > i then
    begin
      Inc(n);
      primes[n] := i;
    end;
    Inc(i);
  end;
  lg(IntToStr(primes[10]) + ' ' + IntToStr(BinarySearch(primes, 13)) + ' ' +
    IntToStr(BinarySearch(primes, 14)));
  lg(IntToStr(ChapterNumber('Book #128 night')) + ' ' + IntToStr(ChapterNumber('Preface')));
  lg(IntToStr(Gcd(1071, 462)));
end.
