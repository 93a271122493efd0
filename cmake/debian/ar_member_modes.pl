#!/usr/bin/perl
# ar_member_modes.pl DEB...: sets the mode of every member of each .deb (an ar archive) to 0644,
# as dpkg-deb writes it, in place. Run by cmake/debian/ar_member_modes.cmake; see there why.
# An ar archive is "!<arch>\n", then per member a 60-byte header (the mode is 8 octal digits and
# blanks at offset 40, the size 10 decimal digits at 48, "`\n" at 58) and its data, padded to an
# even length.
use strict;
use warnings;

for my $deb (@ARGV) {
  open(my $f, '+<:raw', $deb) or die "$deb: $!\n";
  my ($magic, $header);
  read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$deb: not an ar archive\n";
  my $at = 8;
  while (read($f, $header, 60) == 60) {
    substr($header, 58, 2) eq "`\n" or die "$deb: a broken member header at byte $at\n";
    my $size = substr($header, 48, 10) + 0;
    seek($f, $at + 40, 0) && print $f "100644  " or die "$deb: $!\n";
    $at += 60 + $size + ($size % 2);
    seek($f, $at, 0) or die "$deb: $!\n";
  }
  close($f) or die "$deb: $!\n";
}
