10 for i=1 to 2: print i;: Next: Print
20 IF I=3THEN PRINT "x"
30 GOTO40
40 END
