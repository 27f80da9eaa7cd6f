0 OPTION TERMINAL
10 REM Prieskumník kláves a zvukov: každá klávesa zaznie a povie sa.
20 REM Číslice 0 až 9 vyberú sadu vĺn, písmená a znaky hrajú tón, medzerník pípne, pomlčka skončí.
30 W=0: SOUND 440,0,300: REM úvodný tón: prieskumník je pripravený
40 PRINT "stlač klávesu. číslice vyberú sadu vĺn, pomlčka skončí."
50 K$=INKEY$: IF K$="" THEN 50
60 IF K$="-" THEN 200
70 IF K$>="0" AND K$<="9" THEN W=VAL(K$): PRINT "sada vĺn ";W: GOTO 50
80 IF K$=" " THEN BEEP: GOTO 50
90 ' výška tónu podľa poradia písmena v abecede
100 F=200+(ASC(UCASE$(K$)) MOD 32)*20
110 SOUND F,W,200
120 SAY K$
130 GOTO 50
200 PRINT "koniec prieskumu.": END
