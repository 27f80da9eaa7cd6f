0 OPTION TERMINAL
10 REM Hádaj číslo od 1 do 100. Zvuk napovie: vysoký tón - hľadané číslo je väčšie, nízky - menšie.
20 RANDOMIZE
30 C=INT(RND*100)+1: P=0
40 PRINT "myslím si číslo od 1 do 100."
50 INPUT "tvoj tip";T
60 P=P+1
70 IF T<C THEN SOUND 600,2,300: PRINT "viac.": GOTO 50
80 IF T>C THEN SOUND 200,2,300: PRINT "menej.": GOTO 50
90 ' uhádnuté: stúpajúca trojica tónov
100 FOR I=1 TO 3: SOUND 400+I*100,5,150: NEXT I
110 PRINT "uhádol si na ";P;". pokus."
120 END
