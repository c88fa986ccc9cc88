[General]
Version=1.20
Target=Vellomatic
Caller=TORVANEX
[AvailablePanel]
Opening=FALSE
SelectSource=FALSE
ReadingPhoto=FALSE
SelectPhoto=FALSE
SelectLayout=FALSE
Print=EasyPrint
[StartPanel]
ActivePanel=Print
AppClose=TRUE
[SelectSource]
File1=Z:\home\写真\夏 休み\表.jpg
File2=Z:\home\写真\IMG 0002.JPG
[SelectPhoto]
PhotoCount=1
[LayoutSelect]
LayoutID=Z:\tmp\TRVXTempLayout\表紙.usd
