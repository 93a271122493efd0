#!/usr/bin/perl
# installed_size.pl DEB...: sets the Installed-Size field of each .deb to what its files take as
# dpkg-gencontrol counts them (in KiB: each regular file its size rounded up to whole KiB, each
# folder, link or other entry 1, a hard link nothing more), in place. cpack writes a larger figure
# (1421 for files that take 737). Run by cmake/debian/deb_fixes.cmake.
# The .deb is an ar archive (see ar_member_modes.pl); control.tar.gz and data.tar.* are tar
# archives, unpacked and packed again with gzip, which is Essential on Debian.
use strict;
use warnings;

sub pipe_through {
  my ($input, @command) = @_;
  my $pid = open(my $out, '-|') // die "fork: $!\n";
  if ($pid == 0) {
    open(my $in, '|-', @command) or die "@command: $!\n";
    binmode $in;
    print $in $input;
    close($in) or die "@command failed\n";
    exit 0;
  }
  binmode $out;
  local $/;
  my $result = <$out>;
  close($out) or die "@command failed\n";
  return $result;
}

sub decompress {
  my ($name, $data) = @_;
  return $data if $name =~ /\.tar$/;
  return pipe_through($data, 'gzip', '-dc') if $name =~ /\.gz$/;
  return pipe_through($data, 'xz', '-dc') if $name =~ /\.xz$/;
  return pipe_through($data, 'zstd', '-dc') if $name =~ /\.zst$/;
  die "$name: an unknown compression\n";
}

# The tar entries: [header, content] each; the two zero blocks at the end are dropped.
sub tar_entries {
  my ($tar) = @_;
  my @entries;
  for (my $at = 0; $at + 512 <= length($tar);) {
    my $header = substr($tar, $at, 512);
    last if $header =~ /^\0{512}$/;
    my $size = oct('0' . (substr($header, 124, 12) =~ s/[\0 ]//gr || '0'));
    push @entries, [$header, substr($tar, $at + 512, $size)];
    $at += 512 + 512 * int(($size + 511) / 512);
  }
  return @entries;
}

sub kib_of {
  my ($tar) = @_;
  my $kib = 0;
  for my $entry (tar_entries($tar)) {
    my $type = substr($entry->[0], 156, 1);
    next if $type =~ /^[xgLK]$/;  # metadata of the next entry, not an entry
    next if $type eq '1';         # a hard link takes no more room
    if ($type eq '0' || $type eq "\0" || $type eq '7') {
      $kib += int((length($entry->[1]) + 1023) / 1024);
    } else {
      $kib += 1;
    }
  }
  return $kib;
}

sub with_content {
  my ($header, $content) = @_;
  substr($header, 124, 12) = sprintf("%011o\0", length($content));
  substr($header, 148, 8) = ' ' x 8;
  my $sum = unpack('%32C*', $header);
  substr($header, 148, 8) = sprintf("%06o\0 ", $sum);
  return $header . $content . ("\0" x ((512 - length($content) % 512) % 512));
}

for my $deb (@ARGV) {
  open(my $f, '<:raw', $deb) or die "$deb: $!\n";
  my $archive = do { local $/; <$f> };
  close($f);
  substr($archive, 0, 8) eq "!<arch>\n" or die "$deb: not an ar archive\n";
  my (@members, $at);
  for ($at = 8; $at + 60 <= length($archive);) {
    my $header = substr($archive, $at, 60);
    substr($header, 58, 2) eq "`\n" or die "$deb: a broken member header at byte $at\n";
    my $size = substr($header, 48, 10) + 0;
    my $name = substr($header, 0, 16) =~ s/[\/ ]+$//r;
    push @members, {header => $header, name => $name, data => substr($archive, $at + 60, $size)};
    $at += 60 + $size + ($size % 2);
  }
  my ($data) = grep { $_->{name} =~ /^data\.tar/ } @members;
  my ($control) = grep { $_->{name} eq 'control.tar.gz' } @members;
  $data && $control or die "$deb: no data.tar or control.tar.gz member\n";
  my $kib = kib_of(decompress($data->{name}, $data->{data}));

  my $tar = '';
  my $found = 0;
  for my $entry (tar_entries(decompress($control->{name}, $control->{data}))) {
    my ($header, $content) = @$entry;
    if ((substr($header, 0, 100) =~ s/\0.*//sr) =~ m{^(\./)?control$}) {
      $content =~ s/^Installed-Size: .*$/Installed-Size: $kib/m or die "$deb: no Installed-Size field\n";
      $found = 1;
    }
    $tar .= with_content($header, $content);
  }
  $found or die "$deb: no control file in control.tar.gz\n";
  $tar .= "\0" x 1024;
  $control->{data} = pipe_through($tar, 'gzip', '-9', '-n', '-c');

  my $out = "!<arch>\n";
  for my $m (@members) {
    my $header = $m->{header};
    substr($header, 48, 10) = sprintf('%-10d', length($m->{data}));
    $out .= $header . $m->{data} . (length($m->{data}) % 2 ? "\n" : '');
  }
  open(my $w, '>:raw', "$deb.new") or die "$deb.new: $!\n";
  print $w $out;
  close($w) or die "$deb.new: $!\n";
  rename("$deb.new", $deb) or die "$deb: $!\n";
}
