0 OPTION TERMINAL
10 REM Násobilka: desať príkladov, za každý správny bod.
20 REM Najlepšie skóre N sa pamätá, kým program beží; po kole sa dá hrať znova.
30 RANDOMIZE: N=0
40 S=0
50 FOR Q=1 TO 10
60 A=INT(RND*9)+2: B=INT(RND*9)+2
70 PRINT "koľko je ";A;" krát ";B
80 INPUT O
90 IF O=A*B THEN S=S+1: CLICK 6: PRINT "správne." ELSE BEEP: PRINT "nie, je to ";A*B
100 NEXT Q
110 PRINT "máš ";S;" bodov z 10."
120 IF S>N THEN N=S: PRINT "nový najlepší výsledok." ELSE PRINT "najlepší výsledok je ";N
130 INPUT "ešte raz? a alebo n";Z$
140 IF Z$="a" THEN 40
150 END
