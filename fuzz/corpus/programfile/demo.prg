[ProgramList]
Page1,021732197,pnProgram1,00:00,24:00,Every day,,-1
Page2,021732204,pnProgram8,00:00,24:00,Every day,,-1
[RegionList]
Page1,021732197,Area1,021732198,pnRegion2,0,0,192,32
Page1,021732197,Area2,021732200,pnRegion4,0,32,128,32
Page1,021732197,Area3,021732202,pnRegion6,128,32,64,32
Page2,021732204,Area1,021732205,pnRegion9,0,0,192,64
[FodderList]
Page1,Area1,021732198,Welcome1,021732199,pnSglTxt3,0,1,1,2,0,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0
Page1,Area2,021732200,Clock1,021732201,pnDT5,4,1,1,1,1,49,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0
Page1,Area3,021732202,Picture1,021732203,pnImg7,2,1,1,1,3,56,49,49,@DEMO@/picFiles/welcome.bmp,1,1,1,1,1,1,1,0,0,0,0,0,0,0
Page2,Area1,021732205,Countdown1,021732206,pnDelT10,8,1,1,1,1,51,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0
[TxtContentList]
021732199=clRed^宋体^24^0^0^0^0^0^1^欢迎使用LED显示屏 >clGreen^DejaVu Sans^24^0^0^0^0^0^1^Welcome to your LED sign
021732206=2027-01-01 00:00:00
