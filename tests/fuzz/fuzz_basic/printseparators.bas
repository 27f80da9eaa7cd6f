10 PRINT "a";: PRINT "b": PRINT "abc","d": PRINT 1;2: PRINT "k" 5: PRINT
20 ? "x";
