10 ' SCREEN 0, the text mode: a change of its colour switch clears the screen (off when not
20 ' given, on at first); pages past 7 and modes below 0 are refused
30 ON ERROR GOTO 900
40 PRINT "A": SCREEN 0,1: A=SCREEN(1,1)
50 SCREEN 0: B=SCREEN(1,1): C=CSRLIN: PRINT "B": SCREEN ,0: D=SCREEN(1,1)
60 SCREEN 0,0,0,0: E=SCREEN(1,1)
80 SCREEN 0,0,8
90 SCREEN -1
100 PRINT A;B;C;D;E
110 END
900 PRINT "ERROR";ERR;"IN";ERL: RESUME NEXT
