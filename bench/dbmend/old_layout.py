"""Writes an SQLite file of the old single-server layout with many rows, texts in CP949.

    old_layout.py FILE MEMBERS MEMOS
"""
import sqlite3
import sys

path, members, memos = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])


def cp(text):
    return text.encode("cp949")


db = sqlite3.connect(path)
db.executescript("""
CREATE TABLE GroupVersion (GroupVersion, Serial, ServerName, Version, UserCount, Port);
CREATE TABLE GroupTable (GroupName, GroupIndex);
CREATE TABLE MemberTable (UserID, Passwd, Name, Email, Introduce, Sex, IPAdd, Proxy, OffMsg,
  bOnLine, bSetOffMsg, LoginTime, bWritePublicMsg, bUseFirewall, LogOutTime, bOpen, Phone,
  Birthday, Hp_Bp, DoAddress, Address, LastAnn, GroupIndex, Position);
CREATE TABLE antenna (id, server, groupname, listid, gender, bantenna);
CREATE TABLE LeavedMemo (GetID, SendedID, Time, Memo, bMemo);
CREATE TABLE PublicMsg (writer, id_date, title, content, id_key);
""")
db.execute("INSERT INTO GroupVersion VALUES (?, ?, ?, ?, ?, ?)",
           (cp("1"), cp("S"), cp("본사 메신저"), cp("v"), members, 9201))
groups = [("%02d" % (i + 1)) for i in range(50)]
db.executemany("INSERT INTO GroupTable VALUES (?, ?)",
               [(cp("부서 %s" % g), cp(g)) for g in groups])
db.executemany(
    "INSERT INTO MemberTable VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
    [(cp("user%d" % i), cp("pw%d" % i), cp("사용자%d" % i), cp("u%d@example.com" % i),
      cp("안녕하세요"), i % 2, cp(""), cp(""), cp("자리비움"), 0, 0, cp(""), 0, 0, cp(""), 1,
      cp("02-000-%04d" % (i % 10000)), cp(""), cp("010-0000-0000"), cp("서울시 "), cp("강남구"),
      0, cp(groups[i % len(groups)]), i) for i in range(members)])
db.executemany("INSERT INTO antenna VALUES (?,?,?,?,?,?)",
               [(cp("user%d" % i), cp(""), cp(""), cp("user%d" % (i + 1)), 0, i % 3 != 0)
                for i in range(members)])
db.executemany("INSERT INTO LeavedMemo VALUES (?,?,?,?,?)",
               [(cp("user%d" % (i % members)), cp("사용자%d(user%d)" % (i, i)),
                 cp("2001-05-01 10:00"), cp("메모 내용입니다 %d" % i), 1) for i in range(memos)])
db.executemany("INSERT INTO PublicMsg VALUES (?,?,?,?,?)",
               [(cp("관리자(admin)"), cp("2001. 05. %02d" % (i % 28 + 1)), cp("공지 %d" % i),
                 cp("내용"), i + 1) for i in range(100)])
db.commit()
db.close()
