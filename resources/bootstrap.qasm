; The bootstrap movie. Its one action list lays out every built-in class
; of a script environment: it runs once per security domain, with _global
; as the place where its variables land, and uses only the registration
; primitives (ASnative, ASconstructor, ASSetNative, ASSetPropFlags) and
; ordinary actions. Names prefixed 6 or 7 are hidden from older movies.
; Attribute bits: 1 not enumerable, 2 not deletable, 4 read-only,
; 128 hidden before version 6, 1024 hidden before version 7.
version 7
size 20 20
rate 12

do_action {

  ; _global, for the few places that name it, stays in r0.
  define_function2 "", registers 2, flags global|no_this|no_arguments|no_super {
    push r1
    return
  }
  push int 0
  swap
  push undefined
  call_method
  store_register r0
  pop

  ; Constructors written in byte code.
  push "MovieClip"
  define_function "" {
  }
  set_variable
  push "XMLSocket"
  define_function "" {
  }
  set_variable
  push "AsBroadcaster"
  define_function "" {
  }
  set_variable
  push "NetConnection"
  define_function "" {
  }
  set_variable
  push "Camera"
  define_function "" {
  }
  set_variable
  push "Microphone"
  define_function "" {
  }
  set_variable
  push "SharedObject"
  define_function "" {
  }
  set_variable
  push "LocalConnection"
  define_function "" {
  }
  set_variable
  push "Color"
  define_function "", "target" {
    push "this"
    get_variable
    push "target"
    push "target"
    get_variable
    set_member
    push int 7
    push null
    push "this"
    get_variable
    push int 3
    push "ASSetPropFlags"
    call_function
    pop
  }
  set_variable
  push "NetStream"
  define_function "", "connection" {
    push "connection"
    get_variable
    push "this"
    get_variable
    push null
    push int 3
    push int 200
    push int 2101
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    pop
  }
  set_variable
  push "ContextMenuItem"
  define_function "", "capt", "cb", "sepBefore", "enab", "vis" {
    push "this"
    get_variable
    push "caption"
    push "capt"
    get_variable
    set_member
    push "this"
    get_variable
    push "onSelect"
    push "cb"
    get_variable
    set_member
    push "this"
    get_variable
    push "separatorBefore"
    push "sepBefore"
    get_variable
    push undefined
    strict_equals
    if given_1
    push "sepBefore"
    get_variable
    jump done_2
    given_1:
    push false
    done_2:
    set_member
    push "this"
    get_variable
    push "enabled"
    push "enab"
    get_variable
    push undefined
    strict_equals
    if given_3
    push "enab"
    get_variable
    jump done_4
    given_3:
    push true
    done_4:
    set_member
    push "this"
    get_variable
    push "visible"
    push "vis"
    get_variable
    push undefined
    strict_equals
    if given_5
    push "vis"
    get_variable
    jump done_6
    given_5:
    push true
    done_6:
    set_member
  }
  set_variable
  push "ContextMenu"
  define_function "", "cb" {
    push "this"
    get_variable
    push "onSelect"
    push "cb"
    get_variable
    set_member
    push "this"
    get_variable
    push "builtInItems"
    push "save"
    push true
    push "zoom"
    push true
    push "quality"
    push true
    push "play"
    push true
    push "loop"
    push true
    push "rewind"
    push true
    push "forward_back"
    push true
    push "print"
    push true
    push int 8
    init_object
    set_member
    push "this"
    get_variable
    push "customItems"
    push int 0
    init_array
    set_member
  }
  set_variable
  push "Error"
  define_function "", "m" {
    push "m"
    get_variable
    type_of
    push "undefined"
    strict_equals
    if no_message_7
    push "this"
    get_variable
    push "message"
    push "m"
    get_variable
    set_member
    no_message_7:
  }
  set_variable
  push "AsSetupError"
  define_function "", "names" {
    push "text"
    push "names"
    get_variable
    to_string
    define_local
    push "i"
    push int 1
    define_local
    push "start"
    push int 1
    define_local
    push "n"
    push "text"
    get_variable
    mb_string_length
    define_local
    scan_8:
    push "i"
    get_variable
    push "n"
    get_variable
    greater
    if cut_9
    push "text"
    get_variable
    push "i"
    get_variable
    push int 1
    mb_string_extract
    push ","
    string_equals
    not
    if next_10
    cut_9:
    push "name"
    push "text"
    get_variable
    push "start"
    get_variable
    push "i"
    get_variable
    push "start"
    get_variable
    subtract
    mb_string_extract
    define_local
    push "c"
    define_function "", "m" {
      push "this"
      get_variable
      push "message"
      push "m"
      get_variable
      set_member
    }
    define_local
    push "c"
    get_variable
    push "prototype"
    push int 0
    push "Error"
    new_object
    set_member
    push "c"
    get_variable
    push "prototype"
    get_member
    push "name"
    push "name"
    get_variable
    set_member
    push "c"
    get_variable
    push "prototype"
    get_member
    push "message"
    push "name"
    get_variable
    set_member
    push "name"
    get_variable
    push "c"
    get_variable
    set_variable
    push "start"
    push "i"
    get_variable
    increment
    define_local
    next_10:
    push "i"
    push "i"
    get_variable
    increment
    define_local
    push "i"
    get_variable
    push "n"
    get_variable
    push int 1
    add
    greater
    not
    if scan_8
  }
  set_variable

  ; The registration primitives and the global functions.
  push "ASSetPropFlags"
  push int 0
  push int 1
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "ASSetNative"
  push int 0
  push int 4
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "escape"
  push int 0
  push int 100
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "unescape"
  push int 1
  push int 100
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "parseInt"
  push int 2
  push int 100
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "parseFloat"
  push int 3
  push int 100
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "trace"
  push int 4
  push int 100
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "updateAfterEvent"
  push int 0
  push int 9
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "isNaN"
  push int 18
  push int 200
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "isFinite"
  push int 19
  push int 200
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "setInterval"
  push int 0
  push int 250
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "clearInterval"
  push int 1
  push int 250
  push int 2
  push "ASnative"
  call_function
  set_variable
  push "profile"
  push int 0
  push int 1021
  push int 2
  push "ASnative"
  call_function
  set_variable

  ; Object and Function.
  push int 0
  push "6watch,6unwatch,6addProperty,valueOf,toString,6hasOwnProperty,6isPrototypeOf,6isPropertyEnumerable"
  push int 101
  push "Object"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "Object"
  get_variable
  push "prototype"
  get_member
  push "toLocaleString"
  define_function "" {
    push int 0
    push "this"
    get_variable
    push "toString"
    call_method
    return
  }
  set_member
  push "Object"
  get_variable
  push "registerClass"
  push int 8
  push int 101
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 3
  push null
  push "Object"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 7
  push null
  push "Object"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 10
  push "6call,6apply"
  push int 101
  push "Function"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 3
  push null
  push "Function"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; AsBroadcaster.
  push "AsBroadcaster"
  get_variable
  push "broadcastMessage"
  push int 12
  push int 101
  push int 2
  push "ASnative"
  call_function
  set_member
  push "AsBroadcaster"
  get_variable
  push "addListener"
  define_function "", "x" {
    push "x"
    get_variable
    push int 1
    push "this"
    get_variable
    push "removeListener"
    call_method
    pop
    push "x"
    get_variable
    push int 1
    push "this"
    get_variable
    push "_listeners"
    get_member
    push "push"
    call_method
    pop
    push true
    return
  }
  set_member
  push "AsBroadcaster"
  get_variable
  push "removeListener"
  define_function "", "x" {
    push "a"
    push "this"
    get_variable
    push "_listeners"
    get_member
    define_local
    push "i"
    push int 0
    define_local
    walk_13:
    push "i"
    get_variable
    push "a"
    get_variable
    push "length"
    get_member
    less
    not
    if none_15
    push "a"
    get_variable
    push "i"
    get_variable
    get_member
    push "x"
    get_variable
    strict_equals
    if found_14
    push "i"
    push "i"
    get_variable
    increment
    define_local
    jump walk_13
    found_14:
    push int 1
    push "i"
    get_variable
    push int 2
    push "a"
    get_variable
    push "splice"
    call_method
    pop
    push true
    return
    none_15:
    push false
    return
  }
  set_member
  push "AsBroadcaster"
  get_variable
  push "initialize"
  define_function "", "o" {
    push "o"
    get_variable
    push "broadcastMessage"
    push int 12
    push int 101
    push int 2
    push "ASnative"
    call_function
    set_member
    push "o"
    get_variable
    push "addListener"
    push "AsBroadcaster"
    get_variable
    push "addListener"
    get_member
    set_member
    push "o"
    get_variable
    push "removeListener"
    push "AsBroadcaster"
    get_variable
    push "removeListener"
    get_member
    set_member
    push "o"
    get_variable
    push "_listeners"
    push int 0
    init_array
    set_member
    push int 131
    push "broadcastMessage,addListener,removeListener,_listeners"
    push "o"
    get_variable
    push int 3
    push "ASSetPropFlags"
    call_function
    pop
  }
  set_member
  push int 3
  push null
  push "AsBroadcaster"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Number and Boolean.
  push "Number"
  push int 2
  push int 106
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 0
  push "valueOf,toString"
  push int 106
  push "Number"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 3
  push null
  push "Number"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Number"
  get_variable
  push "NaN"
  push "NaN"
  get_variable
  set_member
  push "Number"
  get_variable
  push "POSITIVE_INFINITY"
  push "Infinity"
  get_variable
  set_member
  push "Number"
  get_variable
  push "NEGATIVE_INFINITY"
  push int 0
  push "Infinity"
  get_variable
  subtract
  set_member
  push "Number"
  get_variable
  push "MIN_VALUE"
  push int 0
  set_member
  push "Number"
  get_variable
  push "MAX_VALUE"
  push double 1.7976931348623157e308
  set_member
  push int 7
  push null
  push "Number"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Boolean"
  push int 2
  push int 107
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 0
  push "valueOf,toString"
  push int 107
  push "Boolean"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 3
  push null
  push "Boolean"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Date.
  push "Date"
  push int 256
  push int 103
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 0
  push "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,getMilliseconds,setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,setMilliseconds,getTime,setTime,getTimezoneOffset,toString,setYear"
  push int 103
  push "Date"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 128
  push "getUTCFullYear,getUTCYear,getUTCMonth,getUTCDate,getUTCDay,getUTCHours,getUTCMinutes,getUTCSeconds,getUTCMilliseconds,setUTCFullYear,setUTCMonth,setUTCDate,setUTCHours,setUTCMinutes,setUTCSeconds,setUTCMilliseconds"
  push int 103
  push "Date"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "Date"
  get_variable
  push "UTC"
  push int 257
  push int 103
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 3
  push null
  push "Date"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 7
  push null
  push "Date"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; String and Array.
  push "String"
  push int 0
  push int 251
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 1
  push "valueOf,toString,toUpperCase,toLowerCase,charAt,charCodeAt,concat,indexOf,lastIndexOf,slice,substring,split,substr"
  push int 251
  push "String"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "String"
  get_variable
  push "fromCharCode"
  push int 14
  push int 251
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 3
  push null
  push "String"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Array"
  push int 0
  push int 252
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  ; Array (252): the method numbers are ArrayMethod of script/lib/array_natives.h
  push int 1
  push "push,pop,concat,shift,unshift,slice,join,splice,toString,sort,reverse,sortOn"
  push int 252
  push "Array"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "Array"
  get_variable
  push "CASEINSENSITIVE"
  push int 1
  set_member
  push "Array"
  get_variable
  push "DESCENDING"
  push int 2
  set_member
  push "Array"
  get_variable
  push "UNIQUESORT"
  push int 4
  set_member
  push "Array"
  get_variable
  push "RETURNINDEXEDARRAY"
  push int 8
  set_member
  push "Array"
  get_variable
  push "NUMERIC"
  push int 16
  set_member
  push int 3
  push null
  push "Array"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Math.
  push "Math"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 0
  push "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"
  push int 200
  push "Math"
  get_variable
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "Math"
  get_variable
  push "E"
  push double 2.718281828459045
  set_member
  push "Math"
  get_variable
  push "LN10"
  push double 2.302585092994046
  set_member
  push "Math"
  get_variable
  push "LN2"
  push double 0.6931471805599453
  set_member
  push "Math"
  get_variable
  push "LOG10E"
  push double 0.4342944819032518
  set_member
  push "Math"
  get_variable
  push "LOG2E"
  push double 1.4426950408889634
  set_member
  push "Math"
  get_variable
  push "PI"
  push double 3.141592653589793
  set_member
  push "Math"
  get_variable
  push "SQRT1_2"
  push double 0.7071067811865476
  set_member
  push "Math"
  get_variable
  push "SQRT2"
  push double 1.4142135623730951
  set_member
  push int 7
  push null
  push "Math"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Sound.
  push "Sound"
  push int 16
  push int 500
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 0
  push "getPan,getTransform,getVolume,setPan,setTransform,setVolume,stop,attachSound,start,6getDuration,6setDuration,6getPosition,6setPosition,6loadSound,6getBytesLoaded,6getBytesTotal"
  push int 500
  push "Sound"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 7
  push null
  push "Sound"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; MovieClip.
  push int 0
  push "attachMovie,swapDepths,localToGlobal,globalToLocal,hitTest,getBounds,getBytesTotal,getBytesLoaded,6attachAudio,6attachVideo,6getDepth,6setMask,play,stop,nextFrame,prevFrame,gotoAndPlay,gotoAndStop,duplicateMovieClip,removeMovieClip,startDrag,stopDrag,7getNextHighestDepth,7getInstanceAtDepth,getQMVVersion"
  push int 900
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 0
  push "6createEmptyMovieClip,6beginFill,6beginGradientFill,6moveTo,6lineTo,6curveTo,6lineStyle,6endFill,6clear"
  push int 901
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "createTextField"
  push int 200
  push int 104
  push int 2
  push "ASnative"
  call_function
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "getURL"
  define_function "", "url", "window", "method" {
    push "m"
    push "method"
    get_variable
    push int 1
    push int 0
    push int 102
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    define_local
    push "m"
    get_variable
    push "GET"
    string_equals
    if get_16
    push "m"
    get_variable
    push "POST"
    string_equals
    if post_17
    push "url"
    get_variable
    push "window"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    set_target_dynamic
    get_url_dynamic 0
    set_target ""
    jump sent_18
    get_16:
    push "url"
    get_variable
    push "window"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    set_target_dynamic
    get_url_dynamic 1
    set_target ""
    jump sent_18
    post_17:
    push "url"
    get_variable
    push "window"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    set_target_dynamic
    get_url_dynamic 2
    set_target ""
    sent_18:
  }
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "loadVariables"
  define_function "", "url", "method" {
    push "m"
    push "method"
    get_variable
    push int 1
    push int 0
    push int 102
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    define_local
    push "m"
    get_variable
    push "GET"
    string_equals
    if get_19
    push "m"
    get_variable
    push "POST"
    string_equals
    if post_20
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 192
    jump sent_21
    get_19:
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 193
    jump sent_21
    post_20:
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 194
    sent_21:
  }
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "loadMovie"
  define_function "", "url", "method" {
    push "m"
    push "method"
    get_variable
    push int 1
    push int 0
    push int 102
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    define_local
    push "m"
    get_variable
    push "GET"
    string_equals
    if get_22
    push "m"
    get_variable
    push "POST"
    string_equals
    if post_23
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 64
    jump sent_24
    get_22:
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 65
    jump sent_24
    post_23:
    push "url"
    get_variable
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 66
    sent_24:
  }
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "unloadMovie"
  define_function "" {
    push ""
    push "this"
    get_variable
    push "_target"
    get_member
    get_url_dynamic 64
  }
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "getTextSnapshot"
  define_function "" {
    push "this"
    get_variable
    push int 1
    push "TextSnapshot"
    new_object
    return
  }
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "useHandCursor"
  push true
  set_member
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "enabled"
  push true
  set_member
  push int 201
  push int 900
  push int 2
  push "ASnative"
  call_function
  push int 200
  push int 900
  push int 2
  push "ASnative"
  call_function
  push "tabIndex"
  push int 3
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "addProperty"
  call_method
  pop
  push int 301
  push int 900
  push int 2
  push "ASnative"
  call_function
  push int 300
  push int 900
  push int 2
  push "ASnative"
  call_function
  push "_lockroot"
  push int 3
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push "addProperty"
  call_method
  pop
  push int 3
  push null
  push "MovieClip"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; XMLNode, XML, LoadVars and XMLSocket.
  push "XMLNode"
  push int 0
  push int 253
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 1
  push "cloneNode,removeNode,insertBefore,appendChild,hasChildNodes,toString,getNamespaceForPrefix,getPrefixForNamespace"
  push int 253
  push "XMLNode"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 3
  push null
  push "XMLNode"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "XML"
  push int 9
  push int 253
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push "XML"
  get_variable
  push "prototype"
  push ""
  push int 1
  push int 2
  push "XMLNode"
  new_object
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "constructor"
  push "XML"
  get_variable
  set_member
  push int 10
  push "createElement,createTextNode,parseXML"
  push int 253
  push "XML"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "load"
  push int 0
  push int 301
  push int 2
  push "ASnative"
  call_function
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "send"
  push int 1
  push int 301
  push int 2
  push "ASnative"
  call_function
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "sendAndLoad"
  push int 2
  push int 301
  push int 2
  push "ASnative"
  call_function
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "onLoad"
  define_function "" {
  }
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "onData"
  define_function "", "src" {
    push "src"
    get_variable
    push undefined
    equals_typed
    if undefined_25
    push "src"
    get_variable
    push int 1
    push "this"
    get_variable
    push "parseXML"
    call_method
    pop
    push "this"
    get_variable
    push "loaded"
    push true
    set_member
    push true
    push int 1
    push "this"
    get_variable
    push "onLoad"
    call_method
    pop
    return
    undefined_25:
    push false
    push int 1
    push "this"
    get_variable
    push "onLoad"
    call_method
    pop
  }
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "getBytesLoaded"
  define_function "" {
    push "this"
    get_variable
    push "_bytesLoaded"
    get_member
    return
  }
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "getBytesTotal"
  define_function "" {
    push "this"
    get_variable
    push "_bytesTotal"
    get_member
    return
  }
  set_member
  push "XML"
  get_variable
  push "prototype"
  get_member
  push "addRequestHeader"
  define_function "", "name", "value" {
    push "this"
    get_variable
    push "_customHeaders"
    get_member
    push undefined
    equals_typed
    not
    if have_29
    push "this"
    get_variable
    push "_customHeaders"
    push int 0
    init_array
    set_member
    push int 131
    push "_customHeaders"
    push "this"
    get_variable
    push int 3
    push "ASSetPropFlags"
    call_function
    pop
    have_29:
    push "name"
    get_variable
    type_of
    push "string"
    strict_equals
    not
    if pairs_26
    push "value"
    get_variable
    type_of
    push "string"
    strict_equals
    not
    if end_28
    push "value"
    get_variable
    push "name"
    get_variable
    push int 2
    push "this"
    get_variable
    push "_customHeaders"
    get_member
    push "push"
    call_method
    pop
    return
    pairs_26:
    push "name"
    get_variable
    push "Array"
    get_variable
    instance_of
    not
    if end_28
    push "i"
    push int 0
    define_local
    pair_27:
    push "i"
    get_variable
    push "name"
    get_variable
    push "length"
    get_member
    less
    not
    if end_28
    push "name"
    get_variable
    push "i"
    get_variable
    increment
    get_member
    push "name"
    get_variable
    push "i"
    get_variable
    get_member
    push int 2
    push "this"
    get_variable
    push "addRequestHeader"
    call_method
    pop
    push "i"
    push "i"
    get_variable
    push int 2
    add
    define_local
    jump pair_27
    end_28:
  }
  set_member
  push int 3
  push null
  push "XML"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "LoadVars"
  push int 13
  push int 253
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 0
  push "load,send,sendAndLoad,decode"
  push int 301
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "onLoad"
  define_function "" {
  }
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "onData"
  define_function "", "src" {
    push "src"
    get_variable
    push undefined
    equals_typed
    if undefined_30
    push "src"
    get_variable
    push int 1
    push "this"
    get_variable
    push "decode"
    call_method
    pop
    push "this"
    get_variable
    push "loaded"
    push true
    set_member
    push true
    push int 1
    push "this"
    get_variable
    push "onLoad"
    call_method
    pop
    return
    undefined_30:
    push false
    push int 1
    push "this"
    get_variable
    push "onLoad"
    call_method
    pop
  }
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "getBytesLoaded"
  define_function "" {
    push "this"
    get_variable
    push "_bytesLoaded"
    get_member
    return
  }
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "getBytesTotal"
  define_function "" {
    push "this"
    get_variable
    push "_bytesTotal"
    get_member
    return
  }
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "addRequestHeader"
  define_function "", "name", "value" {
    push "this"
    get_variable
    push "_customHeaders"
    get_member
    push undefined
    equals_typed
    not
    if have_34
    push "this"
    get_variable
    push "_customHeaders"
    push int 0
    init_array
    set_member
    push int 131
    push "_customHeaders"
    push "this"
    get_variable
    push int 3
    push "ASSetPropFlags"
    call_function
    pop
    have_34:
    push "name"
    get_variable
    type_of
    push "string"
    strict_equals
    not
    if pairs_31
    push "value"
    get_variable
    type_of
    push "string"
    strict_equals
    not
    if end_33
    push "value"
    get_variable
    push "name"
    get_variable
    push int 2
    push "this"
    get_variable
    push "_customHeaders"
    get_member
    push "push"
    call_method
    pop
    return
    pairs_31:
    push "name"
    get_variable
    push "Array"
    get_variable
    instance_of
    not
    if end_33
    push "i"
    push int 0
    define_local
    pair_32:
    push "i"
    get_variable
    push "name"
    get_variable
    push "length"
    get_member
    less
    not
    if end_33
    push "name"
    get_variable
    push "i"
    get_variable
    increment
    get_member
    push "name"
    get_variable
    push "i"
    get_variable
    get_member
    push int 2
    push "this"
    get_variable
    push "addRequestHeader"
    call_method
    pop
    push "i"
    push "i"
    get_variable
    push int 2
    add
    define_local
    jump pair_32
    end_33:
  }
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "contentType"
  push "application/x-www-form-urlencoded"
  set_member
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push "toString"
  define_function "" {
    push "a"
    push int 0
    init_array
    define_local
    push "this"
    get_variable
    enumerate_value
    name_35:
    push "k"
    swap
    define_local
    push "k"
    get_variable
    push null
    equals_typed
    if joined_36
    push "k"
    get_variable
    push int 1
    push "escape"
    call_function
    push "="
    add_typed
    push "this"
    get_variable
    push "k"
    get_variable
    get_member
    push int 1
    push "escape"
    call_function
    add_typed
    push int 1
    push "a"
    get_variable
    push "push"
    call_method
    pop
    jump name_35
    joined_36:
    push "&"
    push int 1
    push "a"
    get_variable
    push "join"
    call_method
    return
  }
  set_member
  push int 131
  push null
  push "LoadVars"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 0
  push "connect,send,close"
  push int 400
  push "XMLSocket"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "XMLSocket"
  get_variable
  push "prototype"
  get_member
  push "onData"
  define_function "", "src" {
    push "src"
    get_variable
    push int 1
    push "XML"
    new_object
    push int 1
    push "this"
    get_variable
    push "onXML"
    call_method
    pop
  }
  set_member
  push int 3
  push null
  push "XMLSocket"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Key, Mouse, Selection and Stage: broadcasters of input events.
  push "Selection"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 0
  push "getBeginIndex,getEndIndex,getCaretIndex,getFocus,setFocus,setSelection"
  push int 600
  push "Selection"
  get_variable
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 7
  push null
  push "Selection"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Selection"
  get_variable
  push int 1
  push "AsBroadcaster"
  get_variable
  push "initialize"
  call_method
  pop
  push int 0
  push "setRGB,setTransform,getRGB,getTransform"
  push int 700
  push "Color"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 7
  push null
  push "Color"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Mouse"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 0
  push "show,hide"
  push int 5
  push "Mouse"
  get_variable
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 7
  push null
  push "Mouse"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Mouse"
  get_variable
  push int 1
  push "AsBroadcaster"
  get_variable
  push "initialize"
  call_method
  pop
  push "Key"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 0
  push "getAscii,getCode,isDown,isToggled"
  push int 800
  push "Key"
  get_variable
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "Key"
  get_variable
  push "ALT"
  push int 18
  set_member
  push "Key"
  get_variable
  push "ENTER"
  push int 13
  set_member
  push "Key"
  get_variable
  push "SPACE"
  push int 32
  set_member
  push "Key"
  get_variable
  push "UP"
  push int 38
  set_member
  push "Key"
  get_variable
  push "DOWN"
  push int 40
  set_member
  push "Key"
  get_variable
  push "LEFT"
  push int 37
  set_member
  push "Key"
  get_variable
  push "RIGHT"
  push int 39
  set_member
  push "Key"
  get_variable
  push "PGUP"
  push int 33
  set_member
  push "Key"
  get_variable
  push "PGDN"
  push int 34
  set_member
  push "Key"
  get_variable
  push "HOME"
  push int 36
  set_member
  push "Key"
  get_variable
  push "END"
  push int 35
  set_member
  push "Key"
  get_variable
  push "TAB"
  push int 9
  set_member
  push "Key"
  get_variable
  push "CONTROL"
  push int 17
  set_member
  push "Key"
  get_variable
  push "SHIFT"
  push int 16
  set_member
  push "Key"
  get_variable
  push "ESCAPE"
  push int 27
  set_member
  push "Key"
  get_variable
  push "INSERT"
  push int 45
  set_member
  push "Key"
  get_variable
  push "DELETEKEY"
  push int 46
  set_member
  push "Key"
  get_variable
  push "BACKSPACE"
  push int 8
  set_member
  push "Key"
  get_variable
  push "CAPSLOCK"
  push int 20
  set_member
  push int 7
  push null
  push "Key"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Key"
  get_variable
  push int 1
  push "AsBroadcaster"
  get_variable
  push "initialize"
  call_method
  pop
  push "Stage"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 2
  push int 666
  push int 2
  push "ASnative"
  call_function
  push int 1
  push int 666
  push int 2
  push "ASnative"
  call_function
  push "scaleMode"
  push int 3
  push "Stage"
  get_variable
  push "addProperty"
  call_method
  pop
  push int 4
  push int 666
  push int 2
  push "ASnative"
  call_function
  push int 3
  push int 666
  push int 2
  push "ASnative"
  call_function
  push "align"
  push int 3
  push "Stage"
  get_variable
  push "addProperty"
  call_method
  pop
  push int 6
  push int 666
  push int 2
  push "ASnative"
  call_function
  push int 5
  push int 666
  push int 2
  push "ASnative"
  call_function
  push "width"
  push int 3
  push "Stage"
  get_variable
  push "addProperty"
  call_method
  pop
  push int 8
  push int 666
  push int 2
  push "ASnative"
  call_function
  push int 7
  push int 666
  push int 2
  push "ASnative"
  call_function
  push "height"
  push int 3
  push "Stage"
  get_variable
  push "addProperty"
  call_method
  pop
  push int 10
  push int 666
  push int 2
  push "ASnative"
  call_function
  push int 9
  push int 666
  push int 2
  push "ASnative"
  call_function
  push "showMenu"
  push int 3
  push "Stage"
  get_variable
  push "addProperty"
  call_method
  pop
  ; Not read-only: a read-only accessor would never reach its setter.
  push int 3
  push null
  push "Stage"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Stage"
  get_variable
  push int 1
  push "AsBroadcaster"
  get_variable
  push "initialize"
  call_method
  pop

  ; Text fields, formats, buttons and video.
  push "TextField"
  push int 0
  push int 104
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 100
  push "6replaceSel,6getTextFormat,6setTextFormat,6removeTextField,6getNewTextFormat,6setNewTextFormat,6getDepth,7replaceText"
  push int 104
  push "TextField"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "TextField"
  get_variable
  push "getFontList"
  push int 201
  push int 104
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 131
  push null
  push "TextField"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "TextField"
  get_variable
  push "StyleSheet"
  push int 0
  push int 113
  push int 2
  push "ASconstructor"
  call_function
  set_member
  push int 100
  push "7update,7parseCSSInternal,7parseCSSFontFamily,7parseColor"
  push int 113
  push "TextField"
  get_variable
  push "StyleSheet"
  get_member
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 1
  push "7getStyle,7setStyle,7clear,7getStyleNames,7doTransform,7transform,7parseCSS,7parse,7onData"
  push int 113
  push "TextField"
  get_variable
  push "StyleSheet"
  get_member
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "TextField"
  get_variable
  push "StyleSheet"
  get_member
  push "prototype"
  get_member
  push "load", int 0, int 301, int 2, "ASnative"
  call_function
  set_member
  push int 1027
  push null
  push "TextField"
  get_variable
  push "StyleSheet"
  get_member
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "TextFormat"
  push int 0
  push int 110
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push "Button"
  push int 0
  push int 105
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push "Button"
  get_variable
  push "prototype"
  get_member
  push "getDepth"
  push int 3
  push int 105
  push int 2
  push "ASnative"
  call_function
  set_member
  push "Button"
  get_variable
  push "prototype"
  get_member
  push "useHandCursor"
  push true
  set_member
  push "Button"
  get_variable
  push "prototype"
  get_member
  push "enabled"
  push true
  set_member
  push int 131
  push null
  push "Button"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Video"
  push int 0
  push int 667
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 1
  push "6attachVideo,6clear"
  push int 667
  push "Video"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "Video"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Accessibility"
  push int 0
  push "Object"
  new_object
  set_variable
  push int 0
  push "6isActive,6sendEvent,6updateProperties"
  push int 1999
  push "Accessibility"
  get_variable
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 3
  push null
  push "Accessibility"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; System.
  push "System"
  push int 0
  push "Object"
  new_object
  set_variable
  push "System"
  get_variable
  push "capabilities"
  push int 0
  push "Object"
  new_object
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "hasAudio"
  push true
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "hasMP3"
  push true
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "screenResolutionX"
  push int 800
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "screenResolutionY"
  push int 600
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "screenDPI"
  push int 72
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "screenColor"
  push "color"
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "pixelAspectRatio"
  push int 1
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "hasAccessibility"
  push true
  set_member
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "query"
  push int 0
  push int 11
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 0
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "query"
  call_method
  pop
  push "System"
  get_variable
  push "capabilities"
  get_member
  push "query"
  delete_member
  pop
  push "System"
  get_variable
  push "security"
  push int 0
  push "Object"
  new_object
  set_member
  push int 0
  push "allowDomain,7allowInsecureDomain"
  push int 12
  push "System"
  get_variable
  push "security"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "System"
  get_variable
  push "setClipboard"
  push int 0
  push int 1066
  push int 2
  push "ASnative"
  call_function
  set_member
  push "System"
  get_variable
  push "showSettings"
  push int 0
  push int 2107
  push int 2
  push "ASnative"
  call_function
  set_member
  push int 2
  push int 2107
  push int 2
  push "ASnative"
  call_function
  push int 1
  push int 2107
  push int 2
  push "ASnative"
  call_function
  push "exactSettings"
  push int 3
  push "System"
  get_variable
  push "addProperty"
  call_method
  pop
  push int 128
  push "exactSettings"
  push "System"
  get_variable
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "System"
  get_variable
  push "Product"
  define_function "", "name" {
    push "this"
    get_variable
    push "name"
    push "name"
    get_variable
    set_member
    push int 7
    push null
    push "this"
    get_variable
    push int 3
    push "ASSetPropFlags"
    call_function
    pop
  }
  set_member
  push "System"
  get_variable
  push "Product"
  get_member
  push "prototype"
  get_member
  push "isRunning"
  define_function "" {
    push "this"
    get_variable
    push int 1
    push int 0
    push int 2201
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push "System"
  get_variable
  push "Product"
  get_member
  push "prototype"
  get_member
  push "isInstalled"
  define_function "" {
    push "this"
    get_variable
    push int 1
    push int 1
    push int 2201
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push "System"
  get_variable
  push "Product"
  get_member
  push "prototype"
  get_member
  push "launch"
  define_function "" {
    push "this"
    get_variable
    push int 1
    push int 2
    push int 2201
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push "System"
  get_variable
  push "Product"
  get_member
  push "prototype"
  get_member
  push "download"
  define_function "" {
    push "this"
    get_variable
    push int 1
    push int 3
    push int 2201
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push int 3
  push null
  push "System"
  get_variable
  push "Product"
  get_member
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Communication: connections, streams, camera, microphone, shared objects.
  push int 0
  push "6connect,6close,6call,6addHeader"
  push int 2100
  push "NetConnection"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "NetConnection"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 0
  push "6close,6attachAudio,6attachVideo,6send,6setBufferTime"
  push int 2101
  push "NetStream"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "NetStream"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 0
  push "6setMode,6setQuality,6setKeyFrameInterval,6setMotionLevel,6setLoopback,6setCursor"
  push int 2102
  push "Camera"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "Camera"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 0
  push "6setSilenceLevel,6setRate,6setGain,6setUseEchoSuppression"
  push int 2104
  push "Microphone"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "Microphone"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push int 0
  push "6connect,6send,6flush,6close,6getSize,6setFps,6clear"
  push int 2106
  push "SharedObject"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "SharedObject"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  ; SharedObject's static methods: the object already made for the name
  ; and path, or a new one that the player initialises (null when it
  ; cannot); deleteAll and getDiskUsage answer local-file movies only.
  push "SharedObject"
  get_variable
  push "getLocal"
  define_function "", "name", "localPath" {
    push "so"
    push "localPath"
    get_variable
    push "name"
    get_variable
    push null
    push int 3
    push int 202
    push int 2106
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    define_local
    push "so"
    get_variable
    push null
    equals_typed
    not
    if so_found
    push "so"
    push int 0
    push "SharedObject"
    new_object
    define_local
    push "localPath"
    get_variable
    push "name"
    get_variable
    push "so"
    get_variable
    push null
    push int 4
    push int 204
    push int 2106
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    if so_found
    push null
    return
    so_found:
    push "so"
    get_variable
    return
  }
  set_member
  push "SharedObject"
  get_variable
  push "getRemote"
  define_function "", "name", "remotePath", "persistence" {
    push "persistence"
    get_variable
    push "remotePath"
    get_variable
    push "name"
    get_variable
    push null
    push int 4
    push int 203
    push int 2106
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push "SharedObject"
  get_variable
  push "deleteAll"
  define_function "", "url" {
    push "url"
    get_variable
    push null
    push int 2
    push int 206
    push int 2106
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push "SharedObject"
  get_variable
  push "getDiskUsage"
  define_function "", "url" {
    push "url"
    get_variable
    push null
    push int 2
    push int 207
    push int 2106
    push int 2
    push "ASnative"
    call_function
    push "call"
    call_method
    return
  }
  set_member
  push int 0
  push "6connect,6send,6close,6domain"
  push int 2200
  push "LocalConnection"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "LocalConnection"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Context menus and errors.
  push "ContextMenuItem"
  get_variable
  push "prototype"
  get_member
  push "copy"
  define_function "" {
    push "this"
    get_variable
    push "visible"
    get_member
    push "this"
    get_variable
    push "enabled"
    get_member
    push "this"
    get_variable
    push "separatorBefore"
    get_member
    push "this"
    get_variable
    push "onSelect"
    get_member
    push "this"
    get_variable
    push "caption"
    get_member
    push int 5
    push "ContextMenuItem"
    new_object
    return
  }
  set_member
  push int 1027
  push null
  push "ContextMenuItem"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "ContextMenu"
  get_variable
  push "prototype"
  get_member
  push "copy"
  define_function "" {
    push "c"
    push "this"
    get_variable
    push "onSelect"
    get_member
    push int 1
    push "ContextMenu"
    new_object
    define_local
    push "c"
    get_variable
    push "builtInItems"
    push "this"
    get_variable
    push "builtInItems"
    get_member
    set_member
    push "items"
    push "this"
    get_variable
    push "customItems"
    get_member
    define_local
    push "i"
    push int 0
    define_local
    item_37:
    push "i"
    get_variable
    push "items"
    get_variable
    push "length"
    get_member
    less
    not
    if copied_38
    push "c"
    get_variable
    push "customItems"
    get_member
    push "i"
    get_variable
    push int 0
    push "items"
    get_variable
    push "i"
    get_variable
    get_member
    push "copy"
    call_method
    set_member
    push "i"
    push "i"
    get_variable
    increment
    define_local
    jump item_37
    copied_38:
    push "c"
    get_variable
    return
  }
  set_member
  push "ContextMenu"
  get_variable
  push "prototype"
  get_member
  push "hideBuiltInItems"
  define_function "" {
    push "this"
    get_variable
    push "builtInItems"
    push "save"
    push false
    push "zoom"
    push false
    push "quality"
    push false
    push "play"
    push false
    push "loop"
    push false
    push "rewind"
    push false
    push "forward_back"
    push false
    push "print"
    push false
    push int 8
    init_object
    set_member
  }
  set_member
  push int 1027
  push null
  push "ContextMenu"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "Error"
  get_variable
  push "prototype"
  get_member
  push "message"
  push "Error"
  set_member
  push "Error"
  get_variable
  push "prototype"
  get_member
  push "name"
  push "Error"
  set_member
  push "Error"
  get_variable
  push "prototype"
  get_member
  push "toString"
  define_function "" {
    push "this"
    get_variable
    push "message"
    get_member
    return
  }
  set_member
  push int 3
  push null
  push "Error"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; Version-6 globals stay hidden from older movies.
  push int 128
  push "setInterval,clearInterval,LoadVars,NetConnection,NetStream,SharedObject,TextField,TextFormat,Stage,Video,Accessibility,Camera,Microphone,System,LocalConnection,Button"
  push r0
  push int 3
  push "ASSetPropFlags"
  call_function
  pop

  ; The version-7 classes.
  push "MovieClipLoader"
  push int 0
  push int 112
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 100
  push "7loadClip,7getProgress,7unloadClip"
  push int 112
  push "MovieClipLoader"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push "MovieClipLoader"
  get_variable
  push "prototype"
  get_member
  push int 1
  push "AsBroadcaster"
  get_variable
  push "initialize"
  call_method
  pop
  push int 1027
  push null
  push "MovieClipLoader"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "PrintJob"
  push int 0
  push int 111
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 100
  push "7start,7addPage,7send"
  push int 111
  push "PrintJob"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 1027
  push null
  push "PrintJob"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "TextSnapshot"
  push int 0
  push int 1067
  push int 2
  push "ASconstructor"
  call_function
  set_variable
  push int 1
  push "6getCount,6setSelected,6getSelected,6getText,6getSelectedText,6hitTestTextNearPos,6findText,6setSelectColor"
  push int 1067
  push "TextSnapshot"
  get_variable
  push "prototype"
  get_member
  push int 4
  push "ASSetNative"
  call_function
  pop
  push int 131
  push null
  push "TextSnapshot"
  get_variable
  push "prototype"
  get_member
  push int 3
  push "ASSetPropFlags"
  call_function
  pop
  push "EvalError,ReferenceError,SyntaxError,TypeError,URIError"
  push int 1
  push "AsSetupError"
  call_function
  pop
}
show_frame
