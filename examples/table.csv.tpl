[header]
No,Artist,Title,Album,Year,Seconds,Time,Bytes,Bit rate,Path
[item]
%N,T%,%GA,T%,%GT,T%,%ALB,T%,%Y,T%,%D,T%,%DF,T%,%L,T%,%BR,T%,%FPR,T%%FN,T%
