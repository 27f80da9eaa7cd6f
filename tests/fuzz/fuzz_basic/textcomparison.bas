10 PRINT "a"<"b";"abc"="abc";"b">"ab";"á">"z";"a"<>"a"
