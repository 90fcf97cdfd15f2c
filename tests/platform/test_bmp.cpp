// test_bmp.cpp - placeholder
