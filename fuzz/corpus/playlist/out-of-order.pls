[playlist]
File2=..\b.mp3
Title2=x
File1=sub/a.mp3
Length1=3
FileX=http://radio
NumberOfEntries=2
Version=2
