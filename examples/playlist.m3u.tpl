[header]
#EXTM3U
[item]
#EXTINF:%D,T%,%GA,T% - %GT,T%
%FPR,T%%FN,T%
