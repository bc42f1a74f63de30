-- Announcements of the maker to every user, shown once per computer on the home screen.
-- Shared: readable by every signed-in user, written only by the maintainers (service role).
create table public.announcements (
  id uuid primary key default gen_random_uuid(),
  announcement_id text not null unique,
  title text,
  markdown_body text,
  image_url text,
  video_url text,
  cta_label text,
  active boolean not null default true,
  created_at timestamptz not null default now()
);

-- The newest active ones are what the home screen reads.
create index announcements_active_newest on public.announcements (active, created_at desc);

-- The project grants every table to every role by default; users only read.
revoke all on public.announcements from anon, authenticated;
grant select on public.announcements to authenticated;

alter table public.announcements enable row level security;

create policy announcements_select_signed_in on public.announcements
  for select to authenticated
  using (true);
