; The bootstrap movie: its one action list lays out the built-in classes.
version 7
size 20 20
rate 12

do_action {
  push int 0, int 1, int 2, "ASnative"
  call_function
  push "ASSetPropFlags"
  swap
  set_variable
  push int 0, int 4, int 2, "ASnative"
  call_function
  push "ASSetNative"
  swap
  set_variable
  push int 4, int 100, int 2, "ASnative"
  call_function
  push "trace"
  swap
  set_variable
}
show_frame
