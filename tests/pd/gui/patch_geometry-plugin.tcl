# Loaded by pd-gui from a folder on Pd's search path, for the GUI test of
# the shipped patches (check_pd_gui.py). Once the patch windows Pd opened
# have drawn (as many as PATCH_GEOMETRY_WINDOWS says, their items unchanged
# for a few polls), it writes every canvas item as Tk drew it into
# PATCH_GEOMETRY_OUT, a screenshot of each canvas into PATCH_GEOMETRY_SHOTS,
# and quits Pd. Without PATCH_GEOMETRY_OUT it does nothing.
if {[info exists ::env(PATCH_GEOMETRY_OUT)]} {
namespace eval ::patch_geometry {
    variable last -1
    variable stable 0
    # Polls between two looks, and unchanged looks that mean "drawn".
    variable poll_ms 200
    variable settled 3
}

proc ::patch_geometry::windows {} {
    set found {}
    foreach w [winfo children .] {
        if {[winfo exists $w.c] && [winfo class $w.c] eq "Canvas" && [winfo ismapped $w.c]} {
            lappend found $w
        }
    }
    return $found
}

proc ::patch_geometry::poll {} {
    variable last
    variable stable
    set items 0
    set windows [windows]
    foreach w $windows {incr items [llength [$w.c find all]]}
    if {[llength $windows] >= $::env(PATCH_GEOMETRY_WINDOWS) && $items == $last} {
        incr stable
    } else {
        set stable 0
    }
    set last $items
    if {$stable >= $::patch_geometry::settled} {
        # Pd quits whatever the dump met, so that the test never waits for it.
        if {[catch {dump $windows} failed]} {
            catch {set out [open $::env(PATCH_GEOMETRY_OUT) a]; puts $out "error\t-\t[flat $failed]"; close $out}
        }
        pdsend "pd quit"
    } else {
        after $::patch_geometry::poll_ms ::patch_geometry::poll
    }
}

proc ::patch_geometry::flat {text} {
    return [string map [list "\\" "\\\\" "\n" "\\n" "\t" " "] $text]
}

proc ::patch_geometry::dump {windows} {
    set out [open $::env(PATCH_GEOMETRY_OUT) w]
    catch {wm withdraw .pdwindow}
    foreach w $windows {
        set c $w.c
        set name [lindex [split [wm title $w] " "] 0]
        raise $w
        update
        puts $out [join [list window $name [winfo width $c] [winfo height $c] \
                             [$c canvasx 0] [$c canvasy 0]] "\t"]
        foreach i [$c find all] {
            set type [$c type $i]
            set text ""
            if {$type eq "text"} {set text [flat [$c itemcget $i -text]]}
            puts $out [join [list item $name $type [$c bbox $i] [$c gettags $i] $text [$c coords $i]] "\t"]
        }
        if {[info exists ::env(PATCH_GEOMETRY_SHOTS)] && [catch {
            exec import -window [winfo id $c] [file join $::env(PATCH_GEOMETRY_SHOTS) [file rootname $name].png]
        } failed]} {
            puts $out [join [list error $name [flat $failed]] "\t"]
        }
    }
    close $out
}

after 500 ::patch_geometry::poll
}
