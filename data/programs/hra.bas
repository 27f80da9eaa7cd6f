0 OPTION TERMINAL
1 REM HRA, ciele: reakčná hra so zvukovými signálmi.
2 REM Na signál treba stlačiť medzerník; cieľom je presne 21 bodov na čo najmenej pokusov.
3 REM Premenné: L stupeň, S signál, B body signálu, Z skóre, A pokusy, G hry, R() rekordy.
10 RANDOMIZE: DIM V(4), W(4), P(4), N(7), R(7)
15 FOR I=1 TO 4: READ V(I), W(I), P(I): NEXT I: FOR I=1 TO 7: READ N(I): NEXT I
19 ' pozdrav podľa hodiny
20 H=VAL(LEFT$(TIME$,2)): IF H>8 AND H<18 THEN PRINT "dobrý ďeň;" ELSE IF H>2 AND H<9 THEN PRINT "dobré ráno;" ELSE PRINT "dobrý večer;"
30 SOUND 200,0,140: SOUND 249,0,140: SOUND 300,0,140: SOUND 150,0,140: SOUND 200,0,200
40 PRINT "HRA, ciele.": GOSUB 1600
80 PRINT "pravidlá, hociktorá klávesa okrem medzerníka."
85 ' medzerník preskočí pravidlá, iná klávesa ich prečíta
90 CLICK 17: K$=INKEY$: IF K$=" " THEN 210 ELSE IF K$="" THEN 90
100 PRINT "táto hra precvičí tvoj postreh.": GOSUB 1600
110 PRINT "buďeš reagovať na štyri zvukové signály, ktoré obsahujú ruozny počet bodov.": GOSUB 1600
120 PRINT "signál,": SOUND V(1),W(1),300: PRINT "má hodnotu nula bodov."
130 PRINT "signál,": SOUND V(2),W(2),300: PRINT "má hodnotu jedného bodu."
140 PRINT "signál,": SOUND V(3),W(3),300: PRINT "má hodnotu DVOCH BODOV."
150 PRINT "signál,": SOUND V(4),W(4),300: PRINT "má hodnotu mínus troch bodov.": GOSUB 1600
160 PRINT "pri zazňení lubovolného signálu stlačíš medzerník.": GOSUB 1600
170 PRINT "cielom hry je získať dvadsaťjeden bodov.": GOSUB 1600
180 PRINT "kto získa viac ako dvadsaťjedna bodov prehral.": GOSUB 1600
190 PRINT "hra má 7 stupňov náročnosti. zvol ich po vyzvaní číslami 1 až 7.": GOSUB 1600
200 PRINT "keď chceš hru prerušiť stlač súčasňe obe krajné klávesy.": GOTO 90
205 ' voľba stupňa náročnosti
210 PRINT "zvol stupeň náročnosti.": CLICK 19
220 CLICK 9: K$=INKEY$: IF LEN(K$)<>1 THEN 220 ELSE IF K$<"1" OR K$>"7" THEN 220 ELSE L=VAL(K$)
225 ' kolo: losuje sa, kým nepadne signál 1 až 4
230 S=INT(RND(1)*10): IF S=0 OR S>4 THEN 230
240 SOUND V(S),W(S),300
245 ' čas na reakciu: každá čiarka je pauza 300 ms
250 FOR I=1 TO N(L): PRINT ",": NEXT I
260 K$=INKEY$: IF K$="-" THEN GOSUB 1600: GOTO 880 ELSE IF K$=" " THEN B=P(S) ELSE 230
270 Z=Z+B: PRINT Z: A=A+1
280 IF Z<21 THEN 230
290 IF Z>21 THEN PRINT "lutujem. viac ako 21 prehráva.": GOSUB 1600: GOTO 880
300 PRINT "počet pokusov",A: Z=0: ON L GOTO 940,1020,1100,1180,1260,1340,1420
870 ' koniec hry
880 PRINT "čas;": PRINT LEFT$(TIME$,5),";,chceš končiť? stlač hociktorú klávesu okrem medzerníka.": CLICK 19: Z=0: G=G+1
890 CLICK 6: K$=INKEY$: IF K$=" " THEN A=0: GOTO 210 ELSE IF K$="" THEN 890
900 PRINT "áno. ďakujem. počet hier,",G: END
930 ' rekord každého stupňa: prvá hra ho nastaví potichu, horšia nič, rovnaká a lepšia sa oslávia
940 IF R(1)=0 THEN R(1)=A: GOSUB 1600: GOTO 880
950 IF A>R(1) THEN GOSUB 1600: GOTO 880
960 IF A=R(1) THEN GOSUB 1800: GOTO 1000
970 GOSUB 1700
980 PRINT "nový rekord. doterajší bol",R(1),"pokusov.": R(1)=A: GOTO 1500
1000 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1020 IF R(2)=0 THEN R(2)=A: GOSUB 1600: GOTO 880
1030 IF A>R(2) THEN GOSUB 1600: GOTO 880
1040 IF A=R(2) THEN GOSUB 1800: GOTO 1080
1050 GOSUB 1700
1060 PRINT "nový rekord. doterajší bol",R(2),"pokusov.": R(2)=A: GOTO 1500
1080 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1100 IF R(3)=0 THEN R(3)=A: GOSUB 1600: GOTO 880
1110 IF A>R(3) THEN GOSUB 1600: GOTO 880
1120 IF A=R(3) THEN GOSUB 1800: GOTO 1160
1130 GOSUB 1700
1140 PRINT "nový rekord. doterajší bol",R(3),"pokusov.": R(3)=A: GOTO 1500
1160 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1180 IF R(4)=0 THEN R(4)=A: GOSUB 1600: GOTO 880
1190 IF A>R(4) THEN GOSUB 1600: GOTO 880
1200 IF A=R(4) THEN GOSUB 1800: GOTO 1240
1210 GOSUB 1700
1220 PRINT "nový rekord. doterajší bol",R(4),"pokusov.": R(4)=A: GOTO 1500
1240 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1260 IF R(5)=0 THEN R(5)=A: GOSUB 1600: GOTO 880
1270 IF A>R(5) THEN GOSUB 1600: GOTO 880
1280 IF A=R(5) THEN GOSUB 1800: GOTO 1320
1290 GOSUB 1700
1300 PRINT "nový rekord. doterajší bol",R(5),"pokusov.": R(5)=A: GOTO 1500
1320 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1340 IF R(6)=0 THEN R(6)=A: GOSUB 1600: GOTO 880
1350 IF A>R(6) THEN GOSUB 1600: GOTO 880
1360 IF A=R(6) THEN GOSUB 1800: GOTO 1400
1370 GOSUB 1700
1380 PRINT "nový rekord. doterajší bol",R(6),"pokusov.": R(6)=A: GOTO 1500
1400 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1420 IF R(7)=0 THEN R(7)=A: GOSUB 1600: GOTO 880
1430 IF A>R(7) THEN GOSUB 1600: GOTO 880
1440 IF A=R(7) THEN GOSUB 1800: GOTO 1480
1450 GOSUB 1700
1460 PRINT "nový rekord. doterajší bol",R(7),"pokusov.": R(7)=A: GOTO 1500
1480 PRINT "vyrovnaňie doterajšieho rekordu.": GOTO 1500
1490 ' klesajúci tón na záver hry s rekordom
1500 FOR F=1310 TO 50 STEP -60: SOUND F,8,60: NEXT F: GOTO 880
1590 ' podprogramy: osem pípnutí, fanfára nového rekordu, figúra vyrovnaného rekordu
1600 FOR I=1 TO 8: BEEP: NEXT I: PRINT ";": RETURN
1700 SOUND 270,0,190: SOUND 200,0,190: SOUND 270,0,380: SOUND 270,0,380: SOUND 300,0,190
1710 SOUND 335,0,190: SOUND 300,0,190: SOUND 255,0,190: SOUND 270,0,380: SOUND 270,0,380: RETURN
1800 FOR I=1 TO 8: SOUND 370,8,90: SOUND 400,8,90: NEXT I: RETURN
1990 ' signály 1 až 4: tón, sada vĺn, body
2000 DATA 60,0,0, 200,2,1, 340,5,2, 700,8,-3
2010 ' počet čiarok po signáli na stupňoch 1 až 7
2020 DATA 10,8,6,4,2,1,0
