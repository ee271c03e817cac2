[header]
<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>%FC,T% files by %GC,T% artists</title>
<style>
td, th { padding: 0 1em; text-align: left; }
td.n { text-align: right; }
tr.sum td { border-top: 1px solid gray; font-style: italic; }
</style>
</head>
<body>
<h1>%FC,T% files, %DSF,T%, %LMS,T% MB</h1>
<table>
<tr><th>No</th><th>Title</th><th>Time</th><th>Size</th></tr>
[group-header]
<tr><th colspan="4">%GN,T%. %GA,T%</th></tr>
[item]
<tr><td class="n">%GFN,T%</td><td><a href="%FPR,T%%FN,T%">%GT,T%</a></td><td class="n">%DF,T%</td><td class="n">%LM,T% MB</td></tr>
[group-footer]
<tr class="sum"><td></td><td>%GFC,T% files by %GA,T%</td><td class="n">%GDF,T%</td><td class="n">%GLM,T% MB</td></tr>
[footer]
</table>
<p>%GC,T% artists, %FC,T% files, %DSF,T%, %LMS,T% MB. Made by %PV,T% from %TN,T%.</p>
</body>
</html>
