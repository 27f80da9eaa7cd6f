0 OPTION TERMINAL
10 REM Hovoriaca kalkulačka: prvé číslo, znamienko a druhé číslo; prázdne číslo alebo znamienko skončí.
20 PRINT "hovoriaca kalkulačka."
30 INPUT "prvé číslo alebo nič na koniec";A$
33 IF A$="" THEN PRINT "dovidenia.": END
36 A=VAL(A$)
40 INPUT "znamienko + - * / alebo nič na koniec";Z$
50 IF Z$="" THEN PRINT "dovidenia.": END
60 INPUT "druhé číslo";B
70 IF Z$="+" THEN R=A+B ELSE IF Z$="-" THEN R=A-B ELSE IF Z$="*" THEN R=A*B ELSE IF Z$="/" THEN 100 ELSE PRINT "neznáme znamienko.": GOTO 40
80 PRINT "výsledok je ";R
90 GOTO 30
100 ' delenie nulou by program zastavilo, preto sa skontroluje vopred
110 IF B=0 THEN PRINT "nulou deliť nemožno.": GOTO 30
120 R=A/B: GOTO 80
