; The demo movie played by `make play`: a gradient sky with a sun, a
; bitmap tile spinning in a looping sprite, a shape that morphs back and
; forth, and a button whose script shows and hides the morphing shape and
; that clicks when pressed.
version 7
size 400 300
rate 24
background #DDEEFF

; The sky: a vertical linear gradient over the whole stage. The gradient
; square of 32768 twips is turned by 90 degrees and scaled to 6000 twips.
shape2 1 {
  bounds 0 8000 0 6000
  fillstyle linear scale=0,0 rotate=0.1831,-0.1831 translate=4000,3000 stops=0:#3A6FD8,160:#9CC4F0,255:#F4E8C8
  change move=0,0 fill0=1
  line 8000 0
  line 0 6000
  line -8000 0
  line 0 -6000
}

; The sun: a radial gradient fading to transparent at its rim.
shape3 2 {
  bounds -1100 1100 -1100 1100
  fillstyle radial scale=0.0672,0.0672 stops=0:#FFF7B0FF,150:#FFD040FF,230:#FFB02080,255:#FFA00000
  change move=1100,0 fill0=1
  curve 0 456 -322 322
  curve -322 322 -456 0
  curve -456 0 -322 -322
  curve -322 -322 0 -456
  curve 0 -456 322 -322
  curve 322 -322 456 0
  curve 456 0 322 322
  curve 322 322 0 456
}

; The ground.
shape 3 {
  bounds 0 8000 4800 6000
  fillstyle solid #5A9A48
  linestyle 40 #3E7032
  change move=0,4800 fill0=1 line=1
  curve 2000 -300 2000 300
  curve 2000 300 2000 -300
  change line=0
  line 0 1200
  line -8000 0
  line 0 -1200
}

; A tile painted with a bitmap: 8 x 8 pixels shown 10 times larger.
lossless 4 "tile.png" format=3
shape 5 {
  bounds -800 800 -800 800
  fillstyle bitmap 4 nosmooth scale=200,200 translate=-800,-800
  linestyle 40 #202020
  change move=-800,-800 fill0=1 line=1
  line 1600 0
  line 0 1600
  line -1600 0
  line 0 -1600
}

; The spinner: the tile turning a full circle in 24 frames, forever.
sprite 6 {
  place2 1 id=5
  show_frame
  place2 1 move scale=0.9659,0.9659 rotate=0.2588,-0.2588
  show_frame
  place2 1 move scale=0.8660,0.8660 rotate=0.5000,-0.5000
  show_frame
  place2 1 move scale=0.7071,0.7071 rotate=0.7071,-0.7071
  show_frame
  place2 1 move scale=0.5000,0.5000 rotate=0.8660,-0.8660
  show_frame
  place2 1 move scale=0.2588,0.2588 rotate=0.9659,-0.9659
  show_frame
  place2 1 move scale=0.0000,0.0000 rotate=1.0000,-1.0000
  show_frame
  place2 1 move scale=-0.2588,-0.2588 rotate=0.9659,-0.9659
  show_frame
  place2 1 move scale=-0.5000,-0.5000 rotate=0.8660,-0.8660
  show_frame
  place2 1 move scale=-0.7071,-0.7071 rotate=0.7071,-0.7071
  show_frame
  place2 1 move scale=-0.8660,-0.8660 rotate=0.5000,-0.5000
  show_frame
  place2 1 move scale=-0.9659,-0.9659 rotate=0.2588,-0.2588
  show_frame
  place2 1 move scale=-1.0000,-1.0000 rotate=0.0000,-0.0000
  show_frame
  place2 1 move scale=-0.9659,-0.9659 rotate=-0.2588,0.2588
  show_frame
  place2 1 move scale=-0.8660,-0.8660 rotate=-0.5000,0.5000
  show_frame
  place2 1 move scale=-0.7071,-0.7071 rotate=-0.7071,0.7071
  show_frame
  place2 1 move scale=-0.5000,-0.5000 rotate=-0.8660,0.8660
  show_frame
  place2 1 move scale=-0.2588,-0.2588 rotate=-0.9659,0.9659
  show_frame
  place2 1 move scale=-0.0000,-0.0000 rotate=-1.0000,1.0000
  show_frame
  place2 1 move scale=0.2588,0.2588 rotate=-0.9659,0.9659
  show_frame
  place2 1 move scale=0.5000,0.5000 rotate=-0.8660,0.8660
  show_frame
  place2 1 move scale=0.7071,0.7071 rotate=-0.7071,0.7071
  show_frame
  place2 1 move scale=0.8660,0.8660 rotate=-0.5000,0.5000
  show_frame
  place2 1 move scale=0.9659,0.9659 rotate=-0.2588,0.2588
  show_frame
}

; The blob: a square that becomes a disc and changes color.
morph 7 {
  bounds -900 900 -900 900
  endbounds -1000 1000 -1000 1000
  fillstyle solid #FF8030FF #A040E0FF
  linestyle 40 80 #803010FF #4A1070FF
  change move=900,0 fill0=1 line=1
  line 0 900
  line -900 0
  line -900 0
  line 0 -900
  line 0 -900
  line 900 0
  line 900 0
  line 0 900
  end {
    change move=1000,0
    curve 0 414 -293 293
    curve -293 293 -414 0
    curve -414 0 -293 -293
    curve -293 -293 0 -414
    curve 0 -414 293 -293
    curve 293 -293 414 0
    curve 414 0 293 293
    curve 293 293 0 414
  }
}

; The blob's sprite: forth in 24 frames and back in 24.
sprite 8 {
  place2 1 id=7 ratio=0
  show_frame
  place2 1 move ratio=280
  show_frame
  place2 1 move ratio=1117
  show_frame
  place2 1 move ratio=2494
  show_frame
  place2 1 move ratio=4390
  show_frame
  place2 1 move ratio=6771
  show_frame
  place2 1 move ratio=9597
  show_frame
  place2 1 move ratio=12820
  show_frame
  place2 1 move ratio=16384
  show_frame
  place2 1 move ratio=20228
  show_frame
  place2 1 move ratio=24287
  show_frame
  place2 1 move ratio=28490
  show_frame
  place2 1 move ratio=32767
  show_frame
  place2 1 move ratio=37045
  show_frame
  place2 1 move ratio=41248
  show_frame
  place2 1 move ratio=45307
  show_frame
  place2 1 move ratio=49151
  show_frame
  place2 1 move ratio=52715
  show_frame
  place2 1 move ratio=55938
  show_frame
  place2 1 move ratio=58764
  show_frame
  place2 1 move ratio=61145
  show_frame
  place2 1 move ratio=63041
  show_frame
  place2 1 move ratio=64418
  show_frame
  place2 1 move ratio=65255
  show_frame
  place2 1 move ratio=65535
  show_frame
  place2 1 move ratio=65255
  show_frame
  place2 1 move ratio=64418
  show_frame
  place2 1 move ratio=63041
  show_frame
  place2 1 move ratio=61145
  show_frame
  place2 1 move ratio=58764
  show_frame
  place2 1 move ratio=55938
  show_frame
  place2 1 move ratio=52715
  show_frame
  place2 1 move ratio=49151
  show_frame
  place2 1 move ratio=45307
  show_frame
  place2 1 move ratio=41248
  show_frame
  place2 1 move ratio=37045
  show_frame
  place2 1 move ratio=32767
  show_frame
  place2 1 move ratio=28490
  show_frame
  place2 1 move ratio=24287
  show_frame
  place2 1 move ratio=20228
  show_frame
  place2 1 move ratio=16384
  show_frame
  place2 1 move ratio=12820
  show_frame
  place2 1 move ratio=9597
  show_frame
  place2 1 move ratio=6771
  show_frame
  place2 1 move ratio=4390
  show_frame
  place2 1 move ratio=2494
  show_frame
  place2 1 move ratio=1117
  show_frame
  place2 1 move ratio=280
  show_frame
}

; The button: blue, lighter under the pointer, darker while pressed.
shape3 9 {
  bounds 0 2400 0 800
  fillstyle solid #2F5FBF
  fillstyle solid #5A8AE8
  fillstyle solid #1D3F86
  linestyle 40 #FFFFFFC0
  change move=0,0 fill0=1 line=1
  line 2400 0
  line 0 800
  line -2400 0
  line 0 -800
}
shape3 10 {
  bounds 0 2400 0 800
  fillstyle solid #5A8AE8
  linestyle 40 #FFFFFF
  change move=0,0 fill0=1 line=1
  line 2400 0
  line 0 800
  line -2400 0
  line 0 -800
}
shape3 11 {
  bounds 0 2400 0 800
  fillstyle solid #1D3F86
  linestyle 40 #FFFFFF
  change move=0,0 fill0=1 line=1
  line 2400 0
  line 0 800
  line -2400 0
  line 0 -800
}
button2 12 {
  record up hit id=9 layer=1
  record over id=10 layer=1
  record down id=11 layer=1
  on overDownToOverUp {
    ; blob._visible = !blob._visible
    push "blob", int 7, "blob", int 7
    get_property
    not
    set_property
  }
}

; The click: a short decaying 880 Hz tone, played on over-up to over-down.
sound 13 "click.wav"
button_sound 12 {
  sound 0
  sound 0
  sound 13
  sound 0
}

place2 1 id=1
place2 2 id=2 translate=6600,1300
place2 3 id=3
place2 4 id=6 name="spinner" translate=2000,3000
place2 5 id=8 name="blob" translate=5600,3400
place2 6 id=12 name="toggle" translate=2800,5000
do_action {
  stop
}
show_frame

